<!--#include file="Include/Common.inc"-->
<html><body>
<p>Utente: <%= Session("Utente") %></p>
<p>Visite: <%= Session("Visite") + 1 %></p>
<p>Contatore: <%= Application("Contatore") %></p>
<p>Saluto: <%= Saluta(Request.QueryString("nome")) %></p>
</body></html>