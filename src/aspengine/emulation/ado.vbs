' Stand-in for ADO (Connection, Recordset, Command, Parameters, Fields) over a real SQL engine:
' ZxDb, SQLite inside the host program (see host/vbshost.cpp), on the file Zx_WorkDir\site.db that
' the test fills (AspSite::setTable, AspSite::loadAccess) and reads back (AspSite::table). The
' statements are Access SQL, rewritten by the host where SQLite's dialect differs (TOP, #dates#,
' &, True, Mod, Left(...)...) and with Access's functions added (IIf, Nz, Format, CLng, Year...).
' The engine refuses what Jet refuses (a duplicate key, a missing required value, text longer
' than the field, a value that does not fit the column's type) with Jet's error number and text.
' A recordset opened with a lock type other than read-only on a single table is updatable
' (AddNew, field assignment, Update, Delete): its rows are found again by their SQLite rowid.
' Transactions are the engine's: a request that ends without CommitTrans keeps nothing of them.
' Where ADO refuses, so does the stand-in, so that a page cannot come to rely on leniency:
' Connection.Close with a transaction pending (3246), Recordset.Close with an edit pending
' (3219), a recordset used after its connection was closed (closed with it, 3704), a
' variable-length parameter appended without a size (3708), a forward-only cursor (the default
' of a server-side recordset, and of Execute's) that counts no records (RecordCount and PageCount
' -1) and does not move back or jump (-2147217884, 3251).
' Faults for the tests: the file faults.txt beside site.db, one word a line, read by every
' request while it is there: "exec N" makes the request's Nth statement that changes rows
' (Execute of an action query, Update, Delete) fail before it runs; "commit" makes CommitTrans
' fail and leaves the transaction pending, as a commit the disk refused.
' The ADO constants are prefixed: IIS defines none, pages bring their own (adovbs.inc).

Const Zx_adOpenForwardOnly = 0
Const Zx_adOpenKeyset = 1
Const Zx_adOpenDynamic = 2
Const Zx_adOpenStatic = 3
Const Zx_adLockReadOnly = 1
Const Zx_adLockPessimistic = 2
Const Zx_adLockOptimistic = 3
Const Zx_adLockBatchOptimistic = 4
Const Zx_adUseServer = 2
Const Zx_adUseClient = 3
Const Zx_adCmdText = 1
Const Zx_adCmdTable = 2
Const Zx_adCmdStoredProc = 4
Const Zx_adExecuteNoRecords = 128
Const Zx_adStateClosed = 0
Const Zx_adStateOpen = 1
Const Zx_adParamInput = 1
Const Zx_adInteger = 3
Const Zx_adSmallInt = 2
Const Zx_adUnsignedTinyInt = 17
Const Zx_adSingle = 4
Const Zx_adDouble = 5
Const Zx_adCurrency = 6
Const Zx_adDate = 7
Const Zx_adDBDate = 133
Const Zx_adDBTimeStamp = 135
Const Zx_adBoolean = 11
Const Zx_adVarChar = 200
Const Zx_adVarWChar = 202
Const Zx_adLongVarChar = 201
Const Zx_adLongVarWChar = 203
Const Zx_adWChar = 130
Const Zx_adChar = 129
Const Zx_adEditNone = 0
Const Zx_adEditInProgress = 1
Const Zx_adEditAdd = 2
Const Zx_adPosUnknown = -1
Const Zx_adPosBOF = -2
Const Zx_adPosEOF = -3


' Field and Parameter objects stand for their value wherever a value is needed.
Function Zx_IsValueObject(v)
    On Error Resume Next
    Zx_IsValueObject = False
    Zx_IsValueObject = v.Zx_IsValue
    Err.Clear
End Function

Function Zx_Deref(v)
    If IsObject(v) Then
        If v Is Nothing Then
            Zx_Deref = Empty
        ElseIf Zx_IsValueObject(v) Then
            Zx_Deref = v.Value
        Else
            Set Zx_Deref = v
        End If
    Else
        Zx_Deref = v
    End If
End Function

' The value converted for a column of the given kind; raises the provider's error when it does not fit.
Function Zx_Coerce(value, kind, colName)
    Dim v
    v = Zx_Deref(value)
    If IsNull(v) Or IsEmpty(v) Then Zx_Coerce = Null: Exit Function
    If VarType(v) = 8 And kind <> "S" Then
        If Trim(v) = "" Then Zx_Coerce = Null: Exit Function
    End If
    Select Case kind
        Case "A", "L"
            If VarType(v) = 11 Then
                Zx_Coerce = CLng(v)
            ElseIf IsNumeric(v) Then
                Zx_Coerce = CLng(v)
            Else
                Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (column " & colName & ", value '" & v & "')"
            End If
        Case "D"
            If IsNumeric(v) Then
                Zx_Coerce = CDbl(v)
            Else
                Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (column " & colName & ", value '" & v & "')"
            End If
        Case "B"
            If VarType(v) = 11 Then
                Zx_Coerce = v
            ElseIf IsNumeric(v) Then
                Zx_Coerce = (CDbl(v) <> 0)
            ElseIf LCase(v) = "true" Or LCase(v) = "yes" Or LCase(v) = "on" Then
                Zx_Coerce = True
            ElseIf LCase(v) = "false" Or LCase(v) = "no" Or LCase(v) = "off" Then
                Zx_Coerce = False
            Else
                Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (column " & colName & ", value '" & v & "')"
            End If
        Case "T"
            If VarType(v) = 7 Then
                Zx_Coerce = v
            ElseIf IsDate(v) Then
                Zx_Coerce = CDate(v)
            Else
                Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (column " & colName & ", value '" & v & "')"
            End If
        Case Else
            If VarType(v) = 11 Then
                If v Then Zx_Coerce = "True" Else Zx_Coerce = "False"
            Else
                Zx_Coerce = CStr(v)
            End If
    End Select
End Function

Sub Zx_AdoError(num, text)
    ZxHost.NoteError num, text
    Err.Raise num, "Microsoft JET Database Engine", text
End Sub

' The faults the test asked for (faults.txt beside the database), read once per request.
Dim Zx_Faults, Zx_ExecCount
Zx_ExecCount = 0

Function Zx_Fault(what)
    Dim text, lines, i
    If IsEmpty(Zx_Faults) Then
        Set Zx_Faults = CreateObject("Scripting.Dictionary")
        text = ZxHost.ReadText(Zx_WorkDir & "\faults.txt")
        If Not IsEmpty(text) Then
            lines = Split(Replace(text, vbCr, ""), vbLf)
            For i = 0 To UBound(lines)
                If Trim(lines(i)) <> "" Then Zx_Faults(LCase(Trim(lines(i)))) = True
            Next
        End If
    End If
    Zx_Fault = Zx_Faults.Exists(LCase(what))
End Function

' Counts a statement that changes rows; fails it when the test asked so.
Sub Zx_CountExec()
    Zx_ExecCount = Zx_ExecCount + 1
    If Zx_Fault("exec " & Zx_ExecCount) Then Zx_AdoError -2147467259, "Unspecified error (test fault: statement " & Zx_ExecCount & " of the request refused)"
End Sub

' The engine, opened on first use by a request.
Sub Zx_DbOpen()
    ZxDb.Open Zx_WorkDir & "\site.db"
End Sub

' Kept for the request's end (asp_objects.vbs): the engine writes as it goes.
Sub Zx_DbSave()
End Sub

' Rows the request's queries brought back from the engine, and the queries run: the runner
' reports both with the response (AspResponse::rowsFetched, queriesRun), for the benchmarks.
Dim Zx_RowsFetched, Zx_QueriesRun
Zx_RowsFetched = 0
Zx_QueriesRun = 0

Sub Zx_CountRows(data)
    Zx_QueriesRun = Zx_QueriesRun + 1
    If IsArray(data) Then Zx_RowsFetched = Zx_RowsFetched + UBound(data, 2) + 1
End Sub

' ZxDb calls with their failure raised again as the page's own ADO error.
Function Zx_DbQuery(sql, params)
    Zx_DbQuery = Zx_DbQueryMost(sql, params, 0)
End Function

' At most `most` rows (ADO's MaxRecords; 0: all of them).
Function Zx_DbQueryMost(sql, params, most)
    Dim num, text
    On Error Resume Next
    Zx_DbQueryMost = ZxDb.Query(sql, params, most)
    num = Err.Number
    text = Err.Description
    On Error GoTo 0
    If num <> 0 Then Zx_AdoError num, text
    Zx_CountRows Zx_DbQueryMost
End Function

' A recordset's MaxRecords as a number of rows (0: no limit).
Function Zx_Most(v)
    Zx_Most = 0
    If IsNumeric(v) Then
        If CDbl(v) > 0 Then Zx_Most = CLng(v)
    End If
End Function

Function Zx_DbExec(sql, params)
    Dim num, text
    Zx_CountExec
    On Error Resume Next
    Zx_DbExec = ZxDb.Exec(sql, params)
    num = Err.Number
    text = Err.Description
    On Error GoTo 0
    If num <> 0 Then Zx_AdoError num, text
End Function

Sub Zx_DbCall(what)
    Dim num, text
    On Error Resume Next
    Select Case what
        Case "begin": ZxDb.Begin
        Case "commit": ZxDb.Commit
        Case "rollback": ZxDb.Rollback
    End Select
    num = Err.Number
    text = Err.Description
    On Error GoTo 0
    If num <> 0 Then Zx_AdoError num, text
End Sub

' True when the statement gives rows.
Function Zx_IsQuery(sql)
    Dim s
    s = UCase(LTrim(Replace(Replace(Replace(sql, vbCr, " "), vbLf, " "), vbTab, " ")))
    Do While Left(s, 1) = "("
        s = LTrim(Mid(s, 2))
    Loop
    Zx_IsQuery = (Left(s, 7) = "SELECT " Or Left(s, 11) = "PARAMETERS " Or Left(s, 10) = "TRANSFORM ")
End Function

' Kind of a declared column type: A counter, L whole number, D number, B yes/no, T date, S text.
Function Zx_KindOfDecl(decl, flags)
    Dim u
    u = UCase(decl)
    If InStr(flags, "A") > 0 Or InStr(u, "COUNTER") > 0 Then
        Zx_KindOfDecl = "A"
    ElseIf InStr(u, "BOOL") > 0 Or Left(u, 3) = "BIT" Or InStr(u, "YESNO") > 0 Then
        Zx_KindOfDecl = "B"
    ElseIf InStr(u, "DATE") > 0 Or InStr(u, "TIME") > 0 Then
        Zx_KindOfDecl = "T"
    ElseIf InStr(u, "INT") > 0 Then
        Zx_KindOfDecl = "L"
    ElseIf InStr(u, "DOUB") > 0 Or InStr(u, "REAL") > 0 Or InStr(u, "FLOA") > 0 Or InStr(u, "CURRENCY") > 0 Or InStr(u, "DECIMAL") > 0 Or InStr(u, "NUMERIC") > 0 Then
        Zx_KindOfDecl = "D"
    ElseIf u = "" Then
        Zx_KindOfDecl = ""
    Else
        Zx_KindOfDecl = "S"
    End If
End Function

' ADO's type number for a declared column type (a computed column: from its first value).
Function Zx_AdoTypeOf(decl, flags, sample)
    Dim u
    u = UCase(decl)
    If u = "" Then
        Select Case VarType(sample)
            Case 2, 3, 17: Zx_AdoTypeOf = Zx_adInteger
            Case 4, 5: Zx_AdoTypeOf = Zx_adDouble
            Case 6: Zx_AdoTypeOf = Zx_adCurrency
            Case 7: Zx_AdoTypeOf = Zx_adDate
            Case 11: Zx_AdoTypeOf = Zx_adBoolean
            Case Else: Zx_AdoTypeOf = Zx_adVarWChar
        End Select
    ElseIf InStr(flags, "A") > 0 Or InStr(u, "COUNTER") > 0 Or u = "INTEGER" Or u = "LONG" Or u = "INT" Then
        Zx_AdoTypeOf = Zx_adInteger
    ElseIf u = "SMALLINT" Then
        Zx_AdoTypeOf = Zx_adSmallInt
    ElseIf u = "TINYINT" Or u = "BYTE" Then
        Zx_AdoTypeOf = Zx_adUnsignedTinyInt
    ElseIf u = "BIGINT" Then
        Zx_AdoTypeOf = 20
    ElseIf InStr(u, "CURRENCY") = 0 And InStr(u, "DECIMAL") = 0 And (u = "FLOAT" Or u = "SINGLE" Or u = "REAL") Then
        Zx_AdoTypeOf = Zx_adSingle
    ElseIf InStr(u, "DOUB") > 0 Then
        Zx_AdoTypeOf = Zx_adDouble
    ElseIf InStr(u, "CURRENCY") > 0 Or u = "MONEY" Then
        Zx_AdoTypeOf = Zx_adCurrency
    ElseIf InStr(u, "DECIMAL") > 0 Or InStr(u, "NUMERIC") > 0 Then
        Zx_AdoTypeOf = 131
    ElseIf InStr(u, "BOOL") > 0 Or Left(u, 3) = "BIT" Or InStr(u, "YESNO") > 0 Then
        Zx_AdoTypeOf = Zx_adBoolean
    ElseIf InStr(u, "DATE") > 0 Or InStr(u, "TIME") > 0 Then
        Zx_AdoTypeOf = Zx_adDate
    ElseIf InStr(u, "BLOB") > 0 Or InStr(u, "BINARY") > 0 Then
        Zx_AdoTypeOf = 205
    ElseIf InStr(u, "LONGTEXT") > 0 Or InStr(u, "MEMO") > 0 Or InStr(u, "CLOB") > 0 Then
        Zx_AdoTypeOf = Zx_adLongVarWChar
    ElseIf InStr(u, "INT") > 0 Then
        Zx_AdoTypeOf = Zx_adInteger
    Else
        Zx_AdoTypeOf = Zx_adVarWChar
    End If
End Function

' The size in a declared type ("VARCHAR(40)" gives 40); Memo and unsized text 536870910 / 255.
Function Zx_SizeOfDecl(decl)
    Dim a, b
    a = InStr(decl, "(")
    b = InStr(decl, ")")
    If a > 0 And b > a + 1 Then
        Zx_SizeOfDecl = CLng(Mid(decl, a + 1, b - a - 1))
    ElseIf InStr(UCase(decl), "LONGTEXT") > 0 Then
        Zx_SizeOfDecl = 536870910
    Else
        Zx_SizeOfDecl = 255
    End If
End Function

' "[name]" for SQL text (Access names hold no "]").
Function Zx_Bracket(n)
    Zx_Bracket = "[" & n & "]"
End Function

' Runs a statement. A query fills rs (Zx_Recordset) and gives -1; otherwise the rows changed.
Function Zx_RunSql(conn, sql, params, rs)
    Zx_DbOpen
    If Zx_IsQuery(CStr(sql)) Then
        rs.Zx_Load conn, CStr(sql), params
        If IsObject(conn) Then conn.Zx_Track rs
        Zx_RunSql = -1
    Else
        Zx_RunSql = Zx_DbExec(CStr(sql), params)
    End If
End Function

Function Zx_IsTableOption(opts)
    Zx_IsTableOption = False
    If VarType(opts) <> 10 Then Zx_IsTableOption = ((opts And Zx_adCmdTable) = Zx_adCmdTable)
End Function

' ---- objects ----

Class Zx_Connection
    Private mConnectionString
    Public ConnectionTimeout
    Public CommandTimeout
    Public CursorLocation
    Public Mode
    Public Provider
    Public State
    Public Errors
    Public Self
    Private mDepth
    Private mRecordsets

    Private Sub Class_Initialize()
        Set mRecordsets = CreateObject("Scripting.Dictionary")
        State = Zx_adStateClosed
        ConnectionTimeout = 15
        CommandTimeout = 30
        CursorLocation = Zx_adUseServer
        mDepth = 0
        Set Errors = ZxHost.NewList()
    End Sub

    ' The default property, as in ADO: "cmd.ActiveConnection = conn" passes this text.
    Public Default Property Get ConnectionString()
        ConnectionString = mConnectionString
    End Property

    Public Property Let ConnectionString(cs)
        mConnectionString = cs
    End Property

    Public Sub Open(cs, user, pwd, opts)
        If VarType(cs) <> 10 Then mConnectionString = cs
        If mConnectionString = "" Then Zx_AdoError 3706, "Provider cannot be found. It may not be properly installed. (empty connection string)"
        If State = Zx_adStateOpen Then Zx_AdoError 3705, "Operation is not allowed when the object is open."
        Zx_DbOpen
        State = Zx_adStateOpen
    End Sub

    ' As ADO: refused while a transaction is pending; the connection's recordsets close with it.
    Public Sub Close()
        Dim k
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
        If mDepth > 0 Then Zx_AdoError 3246, "Connection object cannot be explicitly closed while in a transaction."
        For Each k In mRecordsets.Keys
            mRecordsets(k).Zx_CloseWithConnection
        Next
        mRecordsets.RemoveAll
        State = Zx_adStateClosed
    End Sub

    Public Sub Zx_Track(rs)
        mRecordsets.Add mRecordsets.Count, rs
    End Sub

    Public Sub Zx_NeedOpen()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
    End Sub

    Public Function Execute(sql, affected, opts)
        Dim rs, n
        Zx_NeedOpen
        Set rs = Zx_NewRecordset()
        rs.CursorLocation = CursorLocation
        If Zx_IsTableOption(opts) And InStr(Trim(sql), " ") = 0 Then
            n = Zx_RunSql(Self, "SELECT * FROM " & Zx_Bracket(Replace(Replace(sql, "[", ""), "]", "")), Array(), rs)
        Else
            n = Zx_RunSql(Self, sql, Array(), rs)
        End If
        If VarType(affected) <> 10 Then affected = n
        Set Execute = rs
    End Function

    Public Function BeginTrans()
        Zx_NeedOpen
        If mDepth > 0 Then Zx_AdoError 3251, "test engine: nested transactions are not supported"
        Zx_DbCall "begin"
        mDepth = 1
        BeginTrans = 1
    End Function

    Public Sub CommitTrans()
        If mDepth = 0 Then Zx_AdoError 3251, "No transaction is active."
        If Zx_Fault("commit") Then Zx_AdoError -2147467259, "Unspecified error (test fault: the commit was refused)"
        Zx_DbCall "commit"
        mDepth = 0
    End Sub

    Public Sub RollbackTrans()
        If mDepth = 0 Then Zx_AdoError 3251, "No transaction is active."
        Zx_DbCall "rollback"
        mDepth = 0
    End Sub
End Class

Class Zx_Field
    Public Zx_IsValue
    Public Rs
    Public Index
    Public Name
    Public Type
    Public DefinedSize
    Public Attributes
    Public Precision
    Public NumericScale

    Public Default Property Get Value()
        Value = Rs.Zx_GetValue(Index)
    End Property

    Public Property Let Value(v)
        Rs.Zx_SetValue Index, v
    End Property

    Public Property Get OriginalValue()
        OriginalValue = Rs.Zx_GetStored(Index)
    End Property

    Public Property Get UnderlyingValue()
        UnderlyingValue = Rs.Zx_GetStored(Index)
    End Property

    Public Property Get ActualSize()
        Dim v
        v = Rs.Zx_GetValue(Index)
        If IsNull(v) Then ActualSize = 0 Else ActualSize = Len(CStr(v))
    End Property
End Class

Class Zx_Recordset
    Public CursorLocation
    Public CursorType
    Public LockType
    Public CacheSize
    Public MaxRecords
    Public Source
    Public Zx_Conn
    Public Fields
    Public Self
    Public State
    Public EditMode
    Private mPageSize
    Private mData        ' (column, row) as the engine gives it; column 0 is the rowid when updatable
    Private mOff         ' 1 when column 0 is the rowid
    Private mNames
    Private mKinds
    Private mOrigins
    Private mTable       ' the table rows are saved to ("" when read-only)
    Private mCount
    Private mPos
    Private mEdit
    Private mDeleted
    Private mParams
    Private mConn

    Private Sub Class_Initialize()
        CursorLocation = Zx_adUseServer
        CursorType = Zx_adOpenForwardOnly
        LockType = Zx_adLockReadOnly
        CacheSize = 1
        MaxRecords = 0
        mPageSize = 10
        State = Zx_adStateClosed
        EditMode = Zx_adEditNone
        mCount = 0
        mPos = 0
        mTable = ""
        Set Fields = ZxHost.NewList()
        Set mDeleted = CreateObject("Scripting.Dictionary")
    End Sub

    Public Property Get ActiveConnection()
        If IsObject(Zx_Conn) Then Set ActiveConnection = Zx_Conn Else ActiveConnection = Zx_Conn
    End Property

    Public Property Set ActiveConnection(c)
        Set Zx_Conn = c
    End Property

    ' A connection string opens a connection of its own, as in ADO.
    Public Property Let ActiveConnection(cs)
        Set Zx_Conn = Zx_NewConnection()
        Zx_Conn.Open cs, "", "", -1
    End Property

    Public Sub Open(src, conn, ctype, ltype, opts)
        Dim c
        If State = Zx_adStateOpen Then Zx_AdoError 3705, "Operation is not allowed when the object is open."
        If VarType(ctype) <> 10 Then CursorType = ctype
        If VarType(ltype) <> 10 Then LockType = ltype
        ' A client cursor is always static, as in ADO.
        If CursorLocation = Zx_adUseClient Then CursorType = Zx_adOpenStatic
        ' A Command as the source is an object (Set), and it brings its own connection.
        If IsObject(src) Then
            Set Source = src
        ElseIf VarType(src) <> 10 Then
            Source = src
        End If
        If IsObject(conn) Then
            Set c = conn
        ElseIf IsObject(Source) Then
            Set c = Source.ActiveConnection
        ElseIf IsObject(Zx_Conn) Then
            Set c = Zx_Conn
        Else
            Set c = Zx_NewConnection()
            c.Open conn, "", "", -1
        End If
        c.Zx_NeedOpen
        Set Zx_Conn = c
        If IsObject(Source) Then
            Source.Zx_ExecuteInto Self
        ElseIf Zx_IsTableOption(opts) And InStr(Trim(Source), " ") = 0 Then
            Zx_RunSql c, "SELECT * FROM " & Zx_Bracket(Replace(Replace(Source, "[", ""), "]", "")), Array(), Self
        Else
            If Not Zx_IsQuery(CStr(Source)) Then Zx_AdoError 3704, "Operation is not allowed when the object is closed. (the statement gives no rows: " & Source & ")"
            Zx_RunSql c, Source, Array(), Self
        End If
    End Sub

    ' Runs the query; an updatable one also reads each row's rowid.
    Public Sub Zx_Load(conn, sql, params)
        Dim rest, tryRowid, data, num, text, u
        tryRowid = False
        If LockType <> Zx_adLockReadOnly Then
            rest = LTrim(sql)
            If UCase(Left(rest, 7)) = "SELECT " Then
                rest = Mid(rest, 8)
                u = UCase(LTrim(rest))
                If Left(u, 9) <> "DISTINCT " And Left(u, 12) <> "DISTINCTROW " And Left(u, 4) <> "TOP " Then tryRowid = True
            End If
        End If
        mOff = 0
        If tryRowid Then
            On Error Resume Next
            data = ZxDb.Query("SELECT _rowid_ AS [Zx_RowId], " & rest, params, Zx_Most(MaxRecords))
            num = Err.Number
            On Error GoTo 0
            If num = 0 Then
                mOff = 1
                Zx_CountRows data
            End If
        End If
        If mOff = 0 Then data = Zx_DbQueryMost(sql, params, Zx_Most(MaxRecords))
        Zx_Fill conn, data, sql, params
    End Sub

    Private Sub Zx_Fill(conn, data, sql, params)
        Dim i, f, names, types, tables, origins, n, kind, sample, flags
        names = ZxDb.Columns
        types = ZxDb.Types
        tables = ZxDb.Tables
        origins = ZxDb.Origins
        flags = ZxDb.Flags
        n = UBound(names) - mOff
        If IsArray(data) Then
            mData = data
            mCount = UBound(data, 2) + 1
        Else
            mData = Empty
            mCount = 0
        End If
        ' Rows are saved to one table only: every field from it (computed ones stay read-only).
        mTable = ""
        If mOff = 1 Then
            For i = 1 To UBound(names)
                If tables(i) <> "" Then
                    If mTable = "" Then mTable = tables(i)
                    If LCase(tables(i)) <> LCase(mTable) Then mOff = -1
                End If
            Next
            If mOff = -1 Or mTable = "" Then
                mOff = 1
                mTable = ""
            End If
        End If
        If mCount > 0 Then mPos = 1 Else mPos = 0
        If IsObject(conn) Then Set mConn = conn
        If IsEmpty(Source) Then Source = sql
        mParams = params
        Set mDeleted = CreateObject("Scripting.Dictionary")
        Set Fields = ZxHost.NewList()
        If n < 0 Then
            mNames = Array()
            mKinds = Array()
            mOrigins = Array()
        Else
            ReDim mNames(n)
            ReDim mKinds(n)
            ReDim mOrigins(n)
        End If
        For i = 0 To n
            Set f = New Zx_Field
            f.Zx_IsValue = True
            Set f.Rs = Self
            f.Index = i
            f.Name = names(i + mOff)
            sample = Empty
            If mCount > 0 Then sample = mData(i + mOff, 0)
            f.Type = Zx_AdoTypeOf(types(i + mOff), flags(i + mOff), sample)
            kind = Zx_KindOfDecl(types(i + mOff), flags(i + mOff))
            If kind = "" Then
                Select Case f.Type
                    Case Zx_adInteger: kind = "L"
                    Case Zx_adDouble, Zx_adCurrency: kind = "D"
                    Case Zx_adDate: kind = "T"
                    Case Zx_adBoolean: kind = "B"
                    Case Else: kind = "S"
                End Select
            End If
            mKinds(i) = kind
            mNames(i) = f.Name
            mOrigins(i) = origins(i + mOff)
            f.DefinedSize = Zx_SizeOfDecl(types(i + mOff))
            f.Attributes = 0
            f.Precision = 0
            f.NumericScale = 0
            Fields.Add f.Name, f
        Next
        State = Zx_adStateOpen
        EditMode = Zx_adEditNone
        Set mEdit = Nothing
    End Sub

    ' As ADO: an edit in progress must be saved (Update) or dropped (CancelUpdate) first.
    Public Sub Close()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
        If EditMode <> Zx_adEditNone Then Zx_AdoError 3219, "Operation is not allowed in this context. (Close with an edit in progress: Update or CancelUpdate first)"
        Zx_CloseWithConnection
    End Sub

    ' Its connection was closed: so is the recordset, pending edits dropped.
    Public Sub Zx_CloseWithConnection()
        State = Zx_adStateClosed
        mData = Empty
        mCount = 0
        mPos = 0
        EditMode = Zx_adEditNone
    End Sub

    ' A server-side forward-only cursor (rs.Open's default, and Execute's on a server-side
    ' connection) counts nothing and moves forward only.
    Private Function ForwardOnly()
        ForwardOnly = (CursorLocation <> Zx_adUseClient And CursorType = Zx_adOpenForwardOnly)
    End Function

    Private Sub NeedScrollable()
        If ForwardOnly() Then Zx_AdoError -2147217884, "Rowset does not support fetching backward."
    End Sub

    Private Sub NeedBookmarks()
        If ForwardOnly() Then Zx_AdoError 3251, "Current Recordset does not support bookmarks. This may be a limitation of the provider or of the selected cursortype."
    End Sub

    Private Sub NeedRows()
        If mCount = 0 Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
    End Sub

    Private Sub NeedOpen()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
    End Sub

    Private Sub NeedRecord()
        NeedOpen
        If EditMode = Zx_adEditAdd Then Exit Sub
        If mPos < 1 Or mPos > mCount Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        If mDeleted.Exists(mPos) Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
    End Sub

    Private Sub NeedUpdatable()
        If LockType = Zx_adLockReadOnly Then Zx_AdoError 3251, "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."
        If mTable = "" Then Zx_AdoError 3251, "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype. (test engine: only a recordset of one table is updatable)"
    End Sub

    Public Default Property Get Item(k)
        NeedOpen
        Set Item = Fields(k)
    End Property

    Public Property Let Item(k, v)
        NeedOpen
        Fields(k).Value = v
    End Property

    Public Function Zx_GetStored(i)
        NeedRecord
        If EditMode = Zx_adEditAdd Then
            Zx_GetStored = Null
        Else
            Zx_GetStored = mData(i + mOff, mPos - 1)
        End If
    End Function

    Public Function Zx_GetValue(i)
        NeedRecord
        If EditMode <> Zx_adEditNone Then
            If mEdit.Exists(i) Then
                Zx_GetValue = mEdit(i)
                Exit Function
            End If
        End If
        Zx_GetValue = Zx_GetStored(i)
    End Function

    Public Sub Zx_SetValue(i, v)
        NeedRecord
        NeedUpdatable
        If mOrigins(i) = "" Then Zx_AdoError -2147217887, "Field '" & mNames(i) & "' cannot be updated (a computed column)."
        If mKinds(i) = "A" Then Zx_AdoError -2147217887, "Field '" & mNames(i) & "' cannot be updated (AutoNumber)."
        If EditMode = Zx_adEditNone Then
            Set mEdit = CreateObject("Scripting.Dictionary")
            EditMode = Zx_adEditInProgress
        End If
        mEdit(i) = Zx_Coerce(v, mKinds(i), mNames(i))
    End Sub

    Public Property Get EOF()
        NeedOpen
        EOF = (mCount = 0 Or mPos > mCount)
    End Property

    Public Property Get BOF()
        NeedOpen
        BOF = (mCount = 0 Or mPos < 1)
    End Property

    Public Property Get RecordCount()
        NeedOpen
        If ForwardOnly() Then RecordCount = -1: Exit Property
        RecordCount = mCount
    End Property

    Public Property Get PageSize()
        PageSize = mPageSize
    End Property

    Public Property Let PageSize(n)
        If CLng(n) < 1 Then Zx_AdoError 3001, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
        mPageSize = CLng(n)
    End Property

    Public Property Get PageCount()
        NeedOpen
        If ForwardOnly() Then PageCount = -1: Exit Property
        PageCount = (mCount + mPageSize - 1) \ mPageSize
    End Property

    Public Property Get AbsolutePosition()
        NeedOpen
        If mCount = 0 Or ForwardOnly() Then
            AbsolutePosition = Zx_adPosUnknown
        ElseIf mPos < 1 Then
            AbsolutePosition = Zx_adPosBOF
        ElseIf mPos > mCount Then
            AbsolutePosition = Zx_adPosEOF
        Else
            AbsolutePosition = mPos
        End If
    End Property

    Public Property Let AbsolutePosition(n)
        NeedOpen
        NeedBookmarks
        If CLng(n) < 1 Or CLng(n) > mCount Then Zx_AdoError 3001, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
        Leave
        mPos = CLng(n)
    End Property

    Public Property Get AbsolutePage()
        NeedOpen
        If mCount = 0 Or ForwardOnly() Then
            AbsolutePage = Zx_adPosUnknown
        ElseIf mPos < 1 Then
            AbsolutePage = Zx_adPosBOF
        ElseIf mPos > mCount Then
            AbsolutePage = Zx_adPosEOF
        Else
            AbsolutePage = (mPos - 1) \ mPageSize + 1
        End If
    End Property

    Public Property Let AbsolutePage(n)
        NeedOpen
        NeedBookmarks
        If CLng(n) < 1 Or (CLng(n) - 1) * mPageSize + 1 > mCount Then Zx_AdoError 3001, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
        Leave
        mPos = (CLng(n) - 1) * mPageSize + 1
    End Property

    Public Property Get Bookmark()
        NeedRecord
        NeedBookmarks
        Bookmark = mPos
    End Property

    Public Property Let Bookmark(b)
        AbsolutePosition = b
    End Property

    Public Property Get Filter()
        Filter = 0
    End Property

    Public Property Let Filter(f)
        If f <> "" And f <> 0 Then Zx_AdoError 3001, "test stand-in: Recordset.Filter is not supported"
    End Property

    Public Property Get Sort()
        Sort = ""
    End Property

    Public Property Let Sort(s)
        If s <> "" Then Zx_AdoError 3001, "test stand-in: Recordset.Sort is not supported"
    End Property

    ' Leaving a record with pending changes saves them, as ADO does.
    Private Sub Leave()
        If EditMode <> Zx_adEditNone Then Update Empty, Empty
    End Sub

    ' On an empty recordset ADO refuses MoveFirst and MoveLast.
    Public Sub MoveFirst()
        NeedOpen
        NeedRows
        Leave
        If mCount > 0 Then mPos = 1
    End Sub

    Public Sub MoveLast()
        NeedOpen
        NeedRows
        Leave
        If mCount > 0 Then mPos = mCount
    End Sub

    Public Sub MoveNext()
        NeedOpen
        If mPos > mCount Or mCount = 0 Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        Leave
        mPos = mPos + 1
        SkipDeleted 1
    End Sub

    Public Sub MovePrevious()
        NeedOpen
        NeedScrollable
        If mPos < 1 Or mCount = 0 Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        Leave
        mPos = mPos - 1
        SkipDeleted -1
    End Sub

    Public Sub Move(n, start)
        Dim target
        NeedOpen
        If CLng(n) < 0 Then NeedScrollable
        Leave
        target = mPos + CLng(n)
        If target < 0 Then target = 0
        If target > mCount + 1 Then target = mCount + 1
        mPos = target
    End Sub

    Private Sub SkipDeleted(dirn)
        Do While mPos >= 1 And mPos <= mCount
            If Not mDeleted.Exists(mPos) Then Exit Do
            mPos = mPos + dirn
        Loop
    End Sub


    Public Sub AddNew(flds, vals)
        Dim i
        NeedOpen
        NeedUpdatable
        Leave
        Set mEdit = CreateObject("Scripting.Dictionary")
        EditMode = Zx_adEditAdd
        If VarType(flds) <> 10 Then
            If IsArray(flds) Then
                For i = 0 To UBound(flds)
                    Fields(flds(i)).Value = vals(i)
                Next
            Else
                Fields(flds).Value = vals
            End If
        End If
    End Sub

    ' The stored values of row `id` read back into row r of mData (after a save).
    Private Sub Reread(id, r)
        Dim cols, i, row, n
        cols = ""
        For i = 0 To UBound(mNames)
            If cols <> "" Then cols = cols & ", "
            If mOrigins(i) = "" Then cols = cols & "Null" Else cols = cols & Zx_Bracket(mOrigins(i))
        Next
        row = Zx_DbQuery("SELECT _rowid_, " & cols & " FROM " & Zx_Bracket(mTable) & " WHERE _rowid_ = ?", Array(id))
        If Not IsArray(row) Then Exit Sub
        mData(0, r) = row(0, 0)
        For i = 0 To UBound(mNames)
            If mOrigins(i) <> "" Then mData(i + 1, r) = row(i + 1, 0)
        Next
    End Sub

    Public Sub Update(flds, vals)
        Dim k, i, sql, list, marks, values, n, id, nc
        NeedOpen
        If VarType(flds) <> 10 And Not IsEmpty(flds) Then
            If EditMode = Zx_adEditNone Then
                Set mEdit = CreateObject("Scripting.Dictionary")
                EditMode = Zx_adEditInProgress
            End If
            If IsArray(flds) Then
                For i = 0 To UBound(flds)
                    Fields(flds(i)).Value = vals(i)
                Next
            Else
                Fields(flds).Value = vals
            End If
        End If
        If EditMode = Zx_adEditNone Then Exit Sub
        n = mEdit.Count
        If n > 0 Then ReDim values(n - 1) Else values = Array()
        list = ""
        marks = ""
        i = 0
        For Each k In Zx_KeysOf(mEdit)
            If list <> "" Then list = list & ", " : marks = marks & ", "
            If EditMode = Zx_adEditAdd Then
                list = list & Zx_Bracket(mOrigins(k))
            Else
                list = list & Zx_Bracket(mOrigins(k)) & " = ?"
            End If
            marks = marks & "?"
            values(i) = mEdit(k)
            i = i + 1
        Next
        If EditMode = Zx_adEditAdd Then
            If n = 0 Then
                sql = "INSERT INTO " & Zx_Bracket(mTable) & " DEFAULT VALUES"
            Else
                sql = "INSERT INTO " & Zx_Bracket(mTable) & " (" & list & ") VALUES (" & marks & ")"
            End If
            Zx_DbExec sql, values
            id = ZxDb.LastId
            nc = UBound(mNames) + 1
            If mCount = 0 Then
                ReDim mData(nc, 0)
            Else
                ReDim Preserve mData(nc, mCount)
            End If
            mCount = mCount + 1
            Reread id, mCount - 1
            mPos = mCount
        ElseIf n > 0 Then
            ReDim Preserve values(n)
            values(n) = mData(0, mPos - 1)
            Zx_DbExec "UPDATE " & Zx_Bracket(mTable) & " SET " & list & " WHERE _rowid_ = ?", values
            Reread mData(0, mPos - 1), mPos - 1
        End If
        EditMode = Zx_adEditNone
        Set mEdit = Nothing
    End Sub

    Public Sub CancelUpdate()
        If EditMode = Zx_adEditAdd Then
            EditMode = Zx_adEditNone
            If mPos > mCount Then mPos = mCount
        End If
        EditMode = Zx_adEditNone
        Set mEdit = Nothing
    End Sub

    ' The record leaves the table at once; the recordset stays on its place until it moves.
    Public Sub Delete(affect)
        NeedRecord
        NeedUpdatable
        If EditMode = Zx_adEditAdd Then
            CancelUpdate
            Exit Sub
        End If
        Zx_DbExec "DELETE FROM " & Zx_Bracket(mTable) & " WHERE _rowid_ = ?", Array(mData(0, mPos - 1))
        mDeleted(mPos) = True
        EditMode = Zx_adEditNone
    End Sub

    Public Sub Requery(opts)
        Dim src
        NeedOpen
        Leave
        State = Zx_adStateClosed
        Zx_Load mConn, CStr(Source), mParams
    End Sub

    Public Function Supports(x)
        Supports = True
    End Function

    Public Function GetRows(n, start, flds)
        Dim rows, want, i, j, total
        NeedOpen
        total = mCount - mPos + 1
        If mPos < 1 Then total = mCount
        want = total
        If VarType(n) <> 10 Then
            If CLng(n) >= 0 And CLng(n) < want Then want = CLng(n)
        End If
        If want <= 0 Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        ReDim rows(UBound(mNames), want - 1)
        If EditMode = Zx_adEditNone And mDeleted.Count = 0 And mPos >= 1 Then
            ' Nothing pending: the values as the engine gave them, without a move per row
            For j = 0 To want - 1
                For i = 0 To UBound(mNames)
                    rows(i, j) = mData(i + mOff, mPos - 1 + j)
                Next
            Next
            mPos = mPos + want
            GetRows = rows
            Exit Function
        End If
        For j = 0 To want - 1
            For i = 0 To UBound(mNames)
                rows(i, j) = Zx_GetValue(i)
            Next
            MoveNext
        Next
        GetRows = rows
    End Function
End Class

Class Zx_Parameter
    Public Zx_IsValue
    Public Name
    Public Type
    Public Direction
    Public Size
    Public Value
    Public Attributes
    Public Precision
    Public NumericScale
End Class

Class Zx_Parameters
    Public Items
    Private Sub Class_Initialize()
        Set Items = ZxHost.NewList()
    End Sub
    ' A parameter of a variable-length type needs its size, as in ADO.
    Public Sub Append(p)
        Select Case p.Type
            Case 128, 129, 130, 200, 201, 202, 203, 204, 205
                If p.Size <= 0 Then Zx_AdoError 3708, "Parameter object is improperly defined. Inconsistent or incomplete information was provided."
        End Select
        Items.Add p.Name, p
    End Sub
    Public Property Get Count()
        Count = Items.Count
    End Property
    Public Default Property Get Item(k)
        If Not Items.Exists(k) Then Zx_AdoError 3265, "Item cannot be found in the collection corresponding to the requested name or ordinal."
        Set Item = Items(k)
    End Property
    Public Sub Refresh()
    End Sub
    Public Sub Delete(k)
        Zx_AdoError 3001, "test stand-in: Parameters.Delete is not supported"
    End Sub
End Class

Class Zx_Command
    Public Zx_Conn
    Public CommandText
    Public CommandType
    Public CommandTimeout
    Public Prepared
    Public Parameters
    Public NamedParameters
    Public Self

    Private Sub Class_Initialize()
        CommandType = Zx_adCmdText
        CommandTimeout = 30
        Prepared = False
        NamedParameters = False
        Set Parameters = ZxHost.Wrap(New Zx_Parameters, "")
    End Sub

    Public Property Get ActiveConnection()
        If IsObject(Zx_Conn) Then Set ActiveConnection = Zx_Conn Else ActiveConnection = Zx_Conn
    End Property

    Public Property Set ActiveConnection(c)
        Set Zx_Conn = c
    End Property

    ' A connection string opens a connection of its own, as in ADO.
    Public Property Let ActiveConnection(cs)
        Set Zx_Conn = Zx_NewConnection()
        Zx_Conn.Open cs, "", "", -1
    End Property

    Public Function CreateParameter(pname, ptype, pdir, psize, pvalue)
        Dim p
        Set p = New Zx_Parameter
        p.Zx_IsValue = True
        If VarType(pname) <> 10 Then p.Name = pname Else p.Name = ""
        If VarType(ptype) <> 10 Then p.Type = ptype Else p.Type = 0
        If VarType(pdir) <> 10 Then p.Direction = pdir Else p.Direction = Zx_adParamInput
        If VarType(psize) <> 10 Then p.Size = psize Else p.Size = 0
        If VarType(pvalue) <> 10 Then p.Value = pvalue Else p.Value = Empty
        Set CreateParameter = p
    End Function

    Private Function Values(extra)
        Dim v
        Dim i, n
        If VarType(extra) <> 10 And Not IsEmpty(extra) Then
            If IsArray(extra) Then Values = extra Else Values = Array(extra)
            Exit Function
        End If
        n = Parameters.Count
        If n = 0 Then Values = Array(): Exit Function
        ReDim v(n - 1)
        For i = 0 To n - 1
            v(i) = Zx_ParamValue(Parameters(i))
        Next
        Values = v
    End Function

    Public Sub Zx_ExecuteInto(rs)
        If Not IsObject(Zx_Conn) Then Zx_AdoError 3709, "The connection cannot be used to perform this operation. It is either closed or invalid in this context."
        Zx_Conn.Zx_NeedOpen
        Zx_RunSql Zx_Conn, CommandText, Values(Empty), rs
    End Sub

    Public Function Execute(affected, params, opts)
        Dim rs, n
        If Not IsObject(Zx_Conn) Then Zx_AdoError 3709, "The connection cannot be used to perform this operation. It is either closed or invalid in this context."
        Zx_Conn.Zx_NeedOpen
        Set rs = Zx_NewRecordset()
        rs.CursorLocation = Zx_Conn.CursorLocation
        n = Zx_RunSql(Zx_Conn, CommandText, Values(params), rs)
        If VarType(affected) <> 10 Then affected = n
        Set Execute = rs
    End Function
End Class

' A parameter's value as its declared type makes it (text stays text, numbers numbers).
Function Zx_ParamValue(p)
    Dim v
    v = p.Value
    If IsNull(v) Or IsEmpty(v) Then Zx_ParamValue = Null: Exit Function
    Select Case p.Type
        Case Zx_adInteger, Zx_adSmallInt, Zx_adUnsignedTinyInt, 20
            If Not IsNumeric(v) Then Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (parameter " & p.Name & ", value '" & v & "')"
            Zx_ParamValue = CLng(v)
        Case Zx_adSingle, Zx_adDouble, Zx_adCurrency, 131, 14
            If Not IsNumeric(v) Then Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (parameter " & p.Name & ", value '" & v & "')"
            Zx_ParamValue = CDbl(v)
        Case Zx_adBoolean
            Zx_ParamValue = CBool(v)
        Case Zx_adDate, Zx_adDBDate, Zx_adDBTimeStamp
            If Not IsDate(v) Then Zx_AdoError -2147217913, "Data type mismatch in criteria expression. (parameter " & p.Name & ", value '" & v & "')"
            Zx_ParamValue = CDate(v)
        Case Else
            Zx_ParamValue = CStr(v)
    End Select
End Function

Function Zx_NewConnection()
    Dim c, w
    Set c = New Zx_Connection
    Set w = ZxHost.Wrap(c, "open:4,execute:3")
    Set c.Self = w
    Set Zx_NewConnection = w
End Function

Function Zx_NewRecordset()
    Dim r, w
    Set r = New Zx_Recordset
    Set w = ZxHost.Wrap(r, "open:5,move:2,addnew:2,update:2,delete:1,requery:1,getrows:3,fields*,activeconnection^")
    Set r.Self = w
    Set Zx_NewRecordset = w
End Function

Function Zx_NewCommand()
    Dim c, w
    Set c = New Zx_Command
    Set w = ZxHost.Wrap(c, "execute:3,createparameter:5,parameters*,activeconnection^")
    Set c.Self = w
    Set Zx_NewCommand = w
End Function
