' ADO stand-in (filled in below).
Sub Zx_DbSave()
End Sub
Function Zx_NewConnection()
    Set Zx_NewConnection = Nothing
End Function
Function Zx_NewRecordset()
    Set Zx_NewRecordset = Nothing
End Function
Function Zx_NewCommand()
    Set Zx_NewCommand = Nothing
End Function
