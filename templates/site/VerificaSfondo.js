/*=================================================================
  Programma creato con IA - ⟪database⟫ - Autore: ⟪author⟫
  Data creazione: 07/11/2026 
  File: js/verificaSfondo.js 
  <!-- scritto dal modulo WVerificaSfond -->
  Descrizione: Verifica se sul <body> è caricato lo sfondo a tutto 
               schermo "Picture/Rettangolo.jpg". 
=================================================================*/

/**
 * verificaSfondoBody([onResult])
 * Verifica:
 *   1) che il CSS del body punti a Picture/Rettangolo.jpg
 *   2) che background-size sia cover (o 100%) e no-repeat
 *   3) che il file immagine sia realmente caricabile
 *
 * @param {function(boolean, string)} [onResult] - callback(ok, messaggio)
 * @returns {boolean} esito immediato sul solo CSS (true se impostato a tutto schermo)
 */
⟪function⟫
