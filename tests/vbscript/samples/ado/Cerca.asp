<%
Dim conn, rs, sql
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
sql = "SELECT * FROM [Clienti] WHERE " & Request("dove") & " ORDER BY [ID]"
Set rs = conn.Execute(sql)
Do While Not rs.EOF
    Response.Write rs("ID") & ","
    rs.MoveNext
Loop
%>