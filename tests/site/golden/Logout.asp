<%@ Language="VBScript" CodePage=65001 %>
<%
'=============================================================================== 
' Programma creato con IA - Esempio.mdb - Autore:   Mario Rossi
' Data creazione: 07/11/2026 
' File: Logout.asp 
' Descrizione: Chiude la sessione e reindirizza al login. 
'=============================================================================== 
%>
<!--#include file="include/Common.inc"-->
<%
Call DoLogout()
%>
