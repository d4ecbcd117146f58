/*=================================================================
  Programma creato con IA - Esempio.mdb - Autore: Mario Rossi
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
function verificaSfondoBody(onResult) {
    var percorsoAtteso = "Picture/Rettangolo.jpg";
    function notifica(ok, messaggio) {
        if (typeof onResult === "function") {
            onResult(ok, messaggio);
        }
    }
    var body = document.body;
    if (!body) {
        notifica(false, "Elemento body non trovato");
        return false;
    }
    var stile = window.getComputedStyle(body);
    var immagineAttuale = stile.backgroundImage || "";
    var immagine = immagineAttuale.toLowerCase();
    var size = (stile.backgroundSize || "").toLowerCase();
    var attachment = (stile.backgroundAttachment || "").toLowerCase();
    var repeat = (stile.backgroundRepeat || "").toLowerCase();
    var cssOk = immagine.indexOf("rettangolo.jpg") !== -1;
    var fullScreenOk = (size === "cover" || size.indexOf("100%") !== -1) &&
        repeat.indexOf("no-repeat") !== -1;
    if (!cssOk) {
        notifica(false, "Sfondo CSS non impostato su Picture/Rettangolo.jpg (attuale: " + immagineAttuale + ")");
        return false;
    }
    var img = new Image();
    img.onload = function () {
        if (fullScreenOk) {
            notifica(true, "Sfondo Picture/Rettangolo.jpg caricato correttamente a tutto schermo");
        } else {
            notifica(false, "Immagine trovata ma proprietà full-screen incomplete (size=" + size +
                ", attachment=" + attachment + ")");
        }
    };
    img.onerror = function () {
        notifica(false, "Impossibile caricare l'immagine Picture/Rettangolo.jpg (file assente o percorso errato)");
    };
    img.src = percorsoAtteso + "?_=" + new Date().getTime();
    return cssOk && fullScreenOk;
}

