<%@ Language="VBScript" CodePage=65001 %> 
<% 
'=============================================================================== 
' Programma creato con IA - Esempio.mdb - Autore:  Mario Rossi
' Data creazione: 07/11/2026 
' File: OrdiniCNF.asp 
' Descrizione: Configurazione campi visualizzabili per la tabella CLIENTI. 
'=============================================================================== 
%> 
<!--#include file="include/Config.inc"--> 
<!--#include file="include/Common.inc"--> 
<% 
' Testo della pagina, valori scritti e campi ricevuti: tutti in UTF-8
Response.CodePage = 65001 
Response.CharSet = "utf-8" 
Call CheckLogin() 
Dim nomeTabella 
nomeTabella = "Ordini"
%> 
<!--#include file="include/CNF_Template.inc"--> 
