<%
Dim conn, rs
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
If Request("gestito") = "1" Then On Error Resume Next
Set rs = conn.Execute(Request("sql"))
If Err.Number <> 0 Then Response.Write "gestito: " & Err.Number & " " & Err.Description
%>