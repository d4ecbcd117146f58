<%
Session.Abandon
Response.Write "ciao " & Session("Utente")
%>