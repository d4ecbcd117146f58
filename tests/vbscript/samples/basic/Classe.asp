<%
Class Contatore
    Private mValore, mPasso
    Public Nome, Cognome ' due campi
    Private Sub Class_Initialize()
        mValore = 0 : mPasso = 2
    End Sub
    Public Function Avanza()
        mValore = mValore + mPasso
        Avanza = mValore
    End Function
End Class
Dim c
Set c = New Contatore
c.Nome = "conta"
c.Avanza
Response.Write c.Nome & "=" & c.Avanza()
%>