<%@ Language="VBScript" CodePage=65001 %><%
Response.CodePage = 65001
Response.CharSet = "utf-8"
' Runs the posted statements (sql1, sql2...) with their parameters ("1.2" for the second ? of
' sql1, as "n:5", "s:text", "d:1996-07-04", "b:1", "null") and writes, per statement, its rows
' ("TypeName:value|..." lines) or "ERR number description". ansi89=1: saved queries' LIKE;
' conta=1: only "rows=N" and the first row.
Dim conn, cmd, rs, k, i, j, v, kind, f, line
Set conn = Server.CreateObject("ADODB.Connection")
' A client cursor: the recordsets of Execute count their rows (a server-side one gives -1).
conn.CursorLocation = 3
conn.Open "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"
If Request.Form("ansi89") = "1" Then ZxDb.Ansi89 = True
k = 1
Do While Request.Form("sql" & k) <> ""
    Set cmd = Server.CreateObject("ADODB.Command")
    Set cmd.ActiveConnection = conn
    cmd.CommandText = Request.Form("sql" & k)
    j = 1
    Do While Request.Form("p" & k & "." & j) <> ""
        v = Request.Form("p" & k & "." & j)
        kind = Left(v, 2)
        v = Mid(v, 3)
        Select Case kind
            Case "n:": cmd.Parameters.Append cmd.CreateParameter("p" & j, 5, 1, 0, CDbl(v))
            Case "d:": cmd.Parameters.Append cmd.CreateParameter("p" & j, 7, 1, 0, DateSerial(CInt(Left(v, 4)), CInt(Mid(v, 6, 2)), CInt(Mid(v, 9, 2))))
            Case "b:": cmd.Parameters.Append cmd.CreateParameter("p" & j, 11, 1, 0, v = "1")
            Case "nu": cmd.Parameters.Append cmd.CreateParameter("p" & j, 202, 1, 10, Null)
            Case Else: cmd.Parameters.Append cmd.CreateParameter("p" & j, 202, 1, Len(v) + 1, v)
        End Select
        j = j + 1
    Loop
    On Error Resume Next
    Set rs = cmd.Execute
    If Err.Number <> 0 Then
        Response.Write "ERR " & Err.Number & " " & Err.Description & vbLf
    ElseIf rs.State = 1 And Request.Form("conta") = "1" Then
        line = ""
        If Not rs.EOF Then
            For Each f In rs.Fields
                line = line & TypeName(f.Value) & ":" & f.Value & "|"
            Next
        End If
        Response.Write "rows=" & rs.RecordCount & vbLf & line & vbLf
    ElseIf rs.State = 1 Then
        Do While Not rs.EOF
            line = ""
            For Each f In rs.Fields
                line = line & TypeName(f.Value) & ":" & f.Value & "|"
            Next
            Response.Write line & vbLf
            rs.MoveNext
        Loop
        If Err.Number <> 0 Then Response.Write "ERR " & Err.Number & " " & Err.Description & vbLf
    Else
        Response.Write "done" & vbLf
    End If
    On Error GoTo 0
    Response.Write "--" & vbLf
    k = k + 1
Loop
%>
