<%
Dim k
Response.Write "metodo=" & Request.ServerVariables("REQUEST_METHOD") & ";"
Response.Write "attivo=" & Request.Form("attivo") & ";"
Response.Write "nome=" & Request("nome") & ";"
Response.Write "assente=" & IsEmpty(Request.Form("assente")) & ";"
For Each k In Request.QueryString
    Response.Write "q:" & k & "=" & Request.QueryString(k) & ";"
Next
%>