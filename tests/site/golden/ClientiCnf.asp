<%@ Language="VBScript" %> 
<% 
'=============================================================================== 
' Programma creato con IA - Esempio.mdb - Autore:  Mario Rossi
' Data creazione: 07/11/2026 
' File: ClientiCNF.asp 
' Descrizione: Configurazione campi visualizzabili per la tabella CLIENTI. 
'=============================================================================== 
%> 
<!--#include file="include/Config.inc"--> 
<!--#include file="include/Common.inc"--> 
<% 
Call CheckLogin() 
Dim nomeTabella 
nomeTabella = "Clienti"
%> 
<!--#include file="include/CNF_Template.inc"--> 
