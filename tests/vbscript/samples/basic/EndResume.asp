<%
On Error Resume Next
Session("prima") = "si"
Response.Write "prima"
Response.End
Session("dopo") = "si"
Response.Write "dopo"
%>