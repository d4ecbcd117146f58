<%
Dim conn, rs, f
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
If Request.Form("esegui") = "1" Then
    conn.Execute Request.Form("sql")
    Response.End
End If
Set rs = Server.CreateObject("ADODB.Recordset")
rs.Open Request.Form("sql"), conn, 3, 1
Do While Not rs.EOF
    For Each f In rs.Fields
        Response.Write f.Name & "=" & f.Value & "|"
    Next
    Response.Write "/"
    rs.MoveNext
Loop
%>