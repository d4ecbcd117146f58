<%
Dim conn, cmd, rs, n
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
Set cmd = Server.CreateObject("ADODB.Command")
Set cmd.ActiveConnection = conn
cmd.CommandText = "SELECT [Nome] FROM [Clienti] WHERE [Nome] LIKE ? AND [Attivo] = ? ORDER BY [Nome]"
cmd.Parameters.Append cmd.CreateParameter("nome", 202, 1, 50, "%" & Request("cerca") & "%")
cmd.Parameters.Append cmd.CreateParameter("attivo", 11, 1, , True)
Set rs = cmd.Execute
Do While Not rs.EOF
    Response.Write rs("Nome") & ";"
    rs.MoveNext
Loop
conn.BeginTrans
conn.Execute "UPDATE [Clienti] SET [Saldo] = 0 WHERE [ID] <= 2", n
Response.Write "aggiornati=" & n & ";"
If Request("annulla") = "1" Then conn.RollbackTrans Else conn.CommitTrans
Set cmd = Server.CreateObject("ADODB.Command")
cmd.ActiveConnection = conn
cmd.CommandText = "INSERT INTO [Clienti] ([Nome], [Attivo]) VALUES (?, ?)"
cmd.Parameters.Append cmd.CreateParameter("n", 202, 1, 50, "O'Brien ""Jr""")
cmd.Parameters.Append cmd.CreateParameter("a", 11, 1, 1, False)
cmd.Execute n
Response.Write "inseriti=" & n
%>