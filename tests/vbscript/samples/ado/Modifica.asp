<%
Dim conn, rs
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
Set rs = Server.CreateObject("ADODB.Recordset")
rs.CursorLocation = 3
rs.Open "SELECT * FROM [Clienti] ORDER BY [ID]", conn, 1, 3
Select Case Request.Form("azione")
    Case "new"
        rs.AddNew
        rs("Nome") = Request.Form("nome")
        rs("Attivo") = (Request.Form("attivo") = "1")
        rs("Saldo") = Request.Form("saldo")
        rs.Update
        Response.Write "nuovo=" & rs("ID") & ";pos=" & rs.AbsolutePosition & ";tot=" & rs.RecordCount
    Case "salva"
        rs.AbsolutePosition = CLng(Request.Form("pos"))
        rs.Fields("Nome").Value = Request.Form("nome")
        rs.Update
        Response.Write "salvato=" & rs("ID")
    Case "cancella"
        rs.AbsolutePosition = CLng(Request.Form("pos"))
        rs.Delete
        Response.Write "cancellato"
    Case "errato"
        On Error Resume Next
        rs.AbsolutePosition = 1
        rs("Saldo") = "molto"
        Response.Write "errore=" & Err.Number & ":" & Err.Description
End Select
rs.Close
%>