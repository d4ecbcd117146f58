<%@ Language=VBScript %>
<% Option Explicit %>
<!--#include file="include/COMMON.inc"-->
<%
Session("Utente") = "mario"
Session("Visite") = 3
Application.Lock
Application("Contatore") = Application("Contatore") + 1
Application.Unlock
Response.Redirect "Read.asp"
Response.Write "never written"
%>