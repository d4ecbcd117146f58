<%
Dim fso, path, ts
Set fso = Server.CreateObject("Scripting.FileSystemObject")
path = Server.MapPath("CampiSelezionati.ini")
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
    Set ts = fso.CreateTextFile(path, True)
    ts.WriteLine "[Clienti]"
    ts.WriteLine "Città=" & Request.Form("citta")
    ts.Close
    Session.Contents("salvato") = Session.Contents("salvato") + 1
    Response.Cookies("ultimo") = "Clienti"
End If
If fso.FileExists(path) Then
    Set ts = fso.OpenTextFile(path, 1)
    Response.Write Replace(ts.ReadAll, vbCrLf, "|")
    ts.Close
Else
    Response.Write "nessun file"
End If
%>