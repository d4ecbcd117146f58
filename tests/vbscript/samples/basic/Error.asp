<!--#include file="Include/Common.inc"-->
<p>inizio</p>
<% Session("prima") = "si"
Fallisci
Response.Write "mai" %>