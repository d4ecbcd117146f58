' Stand-in for ADO (Connection, Recordset, Command, Parameters, Fields) over the tables a test
' declares. The tables live in Zx_WorkDir\tables.txt (written by the test and by Zx_DbSave at the
' end of every request), so they persist across the requests of one scenario.
' SQL understood (anything else is an error naming the statement):
'   SELECT [TOP n] * | col, col... FROM table [WHERE cond] [ORDER BY col [ASC|DESC], ...]
'   INSERT INTO table [(col, ...)] VALUES (value, ...)
'   UPDATE table SET col = value, ... [WHERE cond]
'   DELETE [*] FROM table [WHERE cond]
'   cond: comparisons (= <> < > <= >=) of a column with a value, col LIKE 'pattern' (% and _),
'         col IS [NOT] NULL, AND, OR, NOT, parentheses
'   names bare or in [brackets], optionally qualified by the table; values: numbers, 'text',
'   #dates#, True, False, Null and ? (Command parameters, in order).
' Text comparisons ignore case, as Jet's do.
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

Dim Zx_Db
Set Zx_Db = Nothing
Dim Zx_DbDirty
Zx_DbDirty = False
Dim Zx_RowSeq
Zx_RowSeq = 0

Sub Zx_AdoError(num, text)
    ZxHost.NoteError num, text
    Err.Raise num, "Microsoft JET Database Engine", text
End Sub

' ---- value helpers ----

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

' Kind of a type word: L whole number, A counter, D number, B yes/no, T date, S text.
Function Zx_KindOf(typeWord)
    Select Case LCase(Trim(typeWord))
        Case "counter", "autonumber", "autoincrement": Zx_KindOf = "A"
        Case "long", "integer", "byte", "int": Zx_KindOf = "L"
        Case "double", "single", "currency", "decimal", "numeric", "float": Zx_KindOf = "D"
        Case "boolean", "yesno", "bit": Zx_KindOf = "B"
        Case "date", "date/time", "datetime": Zx_KindOf = "T"
        Case Else: Zx_KindOf = "S"
    End Select
End Function

Function Zx_AdoType(typeWord)
    Select Case LCase(Trim(typeWord))
        Case "counter", "autonumber", "autoincrement", "long", "int": Zx_AdoType = Zx_adInteger
        Case "integer": Zx_AdoType = Zx_adSmallInt
        Case "byte": Zx_AdoType = Zx_adUnsignedTinyInt
        Case "single": Zx_AdoType = Zx_adSingle
        Case "double", "float": Zx_AdoType = Zx_adDouble
        Case "currency": Zx_AdoType = Zx_adCurrency
        Case "decimal", "numeric": Zx_AdoType = 131
        Case "boolean", "yesno", "bit": Zx_AdoType = Zx_adBoolean
        Case "date", "date/time", "datetime": Zx_AdoType = Zx_adDate
        Case "memo": Zx_AdoType = Zx_adLongVarWChar
        Case Else: Zx_AdoType = Zx_adVarWChar
    End Select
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

Function Zx_ValueText(v, kind)
    If IsNull(v) Or IsEmpty(v) Then Zx_ValueText = "%N": Exit Function
    Select Case kind
        Case "A", "L", "D": Zx_ValueText = Zx_NumText(v)
        Case "B": If v Then Zx_ValueText = "1" Else Zx_ValueText = "0"
        Case "T": Zx_ValueText = Zx_DateText(v)
        Case Else: Zx_ValueText = Zx_Esc(v)
    End Select
End Function

Function Zx_ValueFrom(s, kind)
    If s = "%N" Then Zx_ValueFrom = Null: Exit Function
    Select Case kind
        Case "A", "L": If Abs(Zx_Num(s)) <= 2147483647 Then Zx_ValueFrom = CLng(Zx_Num(s)) Else Zx_ValueFrom = Zx_Num(s)
        Case "D": Zx_ValueFrom = Zx_Num(s)
        Case "B": Zx_ValueFrom = (s = "1")
        Case "T": Zx_ValueFrom = Zx_ParseDate(s)
        Case Else: Zx_ValueFrom = Zx_Unesc(s)
    End Select
End Function

' ---- tables ----

Class Zx_Table
    Public Name
    Public Cols
    Public Types
    Public Kinds
    Public ColMap
    Public Rows
    Public NextId

    Private Sub Class_Initialize()
        Set ColMap = Zx_NewDict()
        Set Rows = CreateObject("Scripting.Dictionary")
        NextId = 1
    End Sub

    Public Sub SetColumns(names, typeWords)
        Dim k
        Dim i
        Cols = names
        Types = typeWords
        ReDim k(UBound(names))
        For i = 0 To UBound(names)
            ColMap(names(i)) = i
            k(i) = Zx_KindOf(typeWords(i))
        Next
        Kinds = k
    End Sub

    ' Accessors: Wine cannot index a member variable from outside (t.Rows(id)).
    Public Function Row(id)
        Row = Rows(id)
    End Function

    Public Sub SetRow(id, r)
        Rows(id) = r
    End Sub

    Public Function Cell(id, i)
        Dim r
        r = Rows(id)
        Cell = r(i)
    End Function

    Public Function Col(i)
        Col = Cols(i)
    End Function

    Public Function Kind(i)
        Kind = Kinds(i)
    End Function

    Public Function TypeWord(i)
        TypeWord = Types(i)
    End Function

    Public Function ColIndex(n)
        If ColMap.Exists(n) Then ColIndex = ColMap(n) Else ColIndex = -1
    End Function

    Public Function NeedCol(n)
        NeedCol = ColIndex(n)
        If NeedCol < 0 Then Zx_AdoError -2147217904, "No value given for one or more required parameters. (unknown column [" & n & "] in table [" & Name & "])"
    End Function

    Public Function AddRow(values)
        Zx_RowSeq = Zx_RowSeq + 1
        Rows.Add Zx_RowSeq, values
        AddRow = Zx_RowSeq
    End Function

    ' A new row: counters numbered, values converted by column kind.
    Public Function Insert(values)
        Dim i
        For i = 0 To UBound(Cols)
            If Kinds(i) = "A" And (IsNull(values(i)) Or IsEmpty(values(i))) Then
                values(i) = CLng(NextId)
            Else
                values(i) = Zx_Coerce(values(i), Kinds(i), Cols(i))
            End If
            If Kinds(i) = "A" Then
                If values(i) >= NextId Then NextId = values(i) + 1
            End If
        Next
        Zx_DbDirty = True
        Insert = AddRow(values)
    End Function

    Public Function ToText()
        Dim names, words
        Dim out, i, id, r, parts
        ReDim names(UBound(Cols))
        ReDim words(UBound(Cols))
        For i = 0 To UBound(Cols)
            names(i) = Zx_Esc(Cols(i))
            words(i) = Zx_Esc(Types(i))
        Next
        out = "TABLE" & vbTab & Zx_Esc(Name) & vbTab & NextId & vbLf & _
              "COLS" & vbTab & Join(names, vbTab) & vbLf & "TYPES" & vbTab & Join(words, vbTab) & vbLf
        For Each id In Zx_KeysOf(Rows)
            r = Rows(id)
            ReDim parts(UBound(Cols))
            For i = 0 To UBound(Cols)
                parts(i) = Zx_ValueText(r(i), Kinds(i))
            Next
            out = out & "ROW" & vbTab & Join(parts, vbTab) & vbLf
        Next
        ToText = out & "END" & vbLf
    End Function
End Class

Function Zx_TablesFromText(text)
    Dim names, words
    Dim tables, lines, i, parts, t, j, vals
    Set tables = Zx_NewDict()
    Set t = Nothing
    If IsEmpty(text) Then Set Zx_TablesFromText = tables: Exit Function
    lines = Split(text, vbLf)
    For i = 0 To UBound(lines)
        parts = Split(lines(i), vbTab)
        If UBound(parts) >= 0 Then
            Select Case parts(0)
                Case "TABLE"
                    Set t = New Zx_Table
                    t.Name = Zx_Unesc(parts(1))
                    t.NextId = CLng(parts(2))
                    If tables.Exists(t.Name) Then tables.Remove t.Name
                    tables.Add t.Name, t
                Case "COLS"
                    ReDim names(UBound(parts) - 1)
                    For j = 1 To UBound(parts)
                        names(j - 1) = Zx_Unesc(parts(j))
                    Next
                Case "TYPES"
                    ReDim words(UBound(parts) - 1)
                    For j = 1 To UBound(parts)
                        words(j - 1) = Zx_Unesc(parts(j))
                    Next
                    t.SetColumns names, words
                Case "ROW"
                    ReDim vals(UBound(parts) - 1)
                    For j = 1 To UBound(parts)
                        vals(j - 1) = Zx_ValueFrom(parts(j), t.Kind(j - 1))
                    Next
                    t.AddRow vals
            End Select
        End If
    Next
    Set Zx_TablesFromText = tables
End Function

Function Zx_TablesText(tables)
    Dim k, out
    out = ""
    For Each k In Zx_KeysOf(tables)
        out = out & tables(k).ToText()
    Next
    Zx_TablesText = out
End Function

Sub Zx_DbLoad()
    If Zx_Db Is Nothing Then Set Zx_Db = Zx_TablesFromText(ZxHost.ReadText(Zx_WorkDir & "\tables.txt"))
End Sub

Sub Zx_DbSave()
    If Zx_Db Is Nothing Then Exit Sub
    If Not Zx_DbDirty Then Exit Sub
    ZxHost.WriteText Zx_WorkDir & "\tables.txt", Zx_TablesText(Zx_Db)
    Zx_DbDirty = False
End Sub

Function Zx_GetTable(n)
    Zx_DbLoad
    If Not Zx_Db.Exists(n) Then Zx_AdoError -2147217865, "The Microsoft Jet database engine cannot find the input table or query '" & n & "'. Make sure it exists and that its name is spelled correctly."
    Set Zx_GetTable = Zx_Db(n)
End Function

' ---- SQL ----

Class Zx_Sql
    Public Text
    Public Kinds
    Public Toks
    Public Count
    Public Pos
    Public Params
    Public ParamPos

    Public Sub Fail(why)
        Zx_AdoError -2147217900, "Syntax error in SQL statement (test stand-in: " & why & "): " & Text
    End Sub

    Public Sub Tokenize(s)
        Dim tks, kds
        Dim i, c, n, j, tk, kd
        Text = s
        n = Len(s)
        ReDim tks(n + 1)
        ReDim kds(n + 1)
        Count = 0
        i = 1
        Do While i <= n
            c = Mid(s, i, 1)
            If c = " " Or c = vbTab Or c = vbCr Or c = vbLf Then
                i = i + 1
            Else
                kd = ""
                If c = "[" Then
                    j = InStr(i + 1, s, "]")
                    If j = 0 Then Fail "unclosed ["
                    tk = Mid(s, i + 1, j - i - 1)
                    kd = "name"
                    i = j + 1
                ElseIf c = "'" Or c = """" Then
                    tk = ""
                    j = i + 1
                    Do
                        If j > n Then Fail "unterminated text"
                        If Mid(s, j, 1) = c Then
                            If Mid(s, j + 1, 1) = c Then
                                tk = tk & c
                                j = j + 2
                            Else
                                Exit Do
                            End If
                        Else
                            tk = tk & Mid(s, j, 1)
                            j = j + 1
                        End If
                    Loop
                    kd = "str"
                    i = j + 1
                ElseIf c = "#" Then
                    j = InStr(i + 1, s, "#")
                    If j = 0 Then Fail "unterminated #date#"
                    tk = Mid(s, i + 1, j - i - 1)
                    kd = "date"
                    i = j + 1
                ElseIf InStr("0123456789", c) > 0 Or (c = "-" And InStr("0123456789", Mid(s, i + 1, 1)) > 0 And Zx_PrevAllowsSign(kds, Count)) Then
                    j = i + 1
                    Do While j <= n
                        If InStr("0123456789.", Mid(s, j, 1)) = 0 Then Exit Do
                        j = j + 1
                    Loop
                    tk = Mid(s, i, j - i)
                    kd = "num"
                    i = j
                ElseIf c = "<" And (Mid(s, i + 1, 1) = ">" Or Mid(s, i + 1, 1) = "=") Then
                    tk = Mid(s, i, 2)
                    kd = "op"
                    i = i + 2
                ElseIf c = ">" And Mid(s, i + 1, 1) = "=" Then
                    tk = ">="
                    kd = "op"
                    i = i + 2
                ElseIf InStr("=<>(),*.?;", c) > 0 Then
                    tk = c
                    kd = "op"
                    i = i + 1
                Else
                    j = i
                    Do While j <= n
                        c = Mid(s, j, 1)
                        If InStr(" " & vbTab & vbCr & vbLf & "=<>(),*.?;[]'""#", c) > 0 Then Exit Do
                        j = j + 1
                    Loop
                    If j = i Then Fail "unexpected character " & c
                    tk = Mid(s, i, j - i)
                    kd = "word"
                    i = j
                End If
                If Not (kd = "op" And tk = ";") Then
                    tks(Count) = tk
                    kds(Count) = kd
                    Count = Count + 1
                End If
            End If
        Loop
        Toks = tks
        Kinds = kds
        Pos = 0
    End Sub

    Public Function AtEnd()
        AtEnd = (Pos >= Count)
    End Function

    Public Function Peek()
        If Pos < Count Then Peek = Toks(Pos) Else Peek = ""
    End Function

    Public Function PeekKind()
        If Pos < Count Then PeekKind = Kinds(Pos) Else PeekKind = ""
    End Function

    Public Function IsWord(w)
        IsWord = False
        If Pos < Count Then
            If Kinds(Pos) = "word" Then IsWord = (UCase(Toks(Pos)) = w)
        End If
    End Function

    Public Function IsOp(o)
        IsOp = False
        If Pos < Count Then
            If Kinds(Pos) = "op" Then IsOp = (Toks(Pos) = o)
        End If
    End Function

    Public Sub NeedWord(w)
        If Not IsWord(w) Then Fail "expected " & w & " at '" & Peek() & "'"
        Pos = Pos + 1
    End Sub

    Public Sub NeedOp(o)
        If Not IsOp(o) Then Fail "expected " & o & " at '" & Peek() & "'"
        Pos = Pos + 1
    End Sub

    ' A table or column name, bare or bracketed; "t.c" gives c (the table is checked by the caller).
    Public Function Name()
        Dim k, first
        k = PeekKind()
        If k <> "name" And k <> "word" Then Fail "expected a name at '" & Peek() & "'"
        If k = "word" And Zx_IsReserved(Peek()) Then Fail "expected a name at '" & Peek() & "'"
        first = Toks(Pos)
        Pos = Pos + 1
        If IsOp(".") Then
            Pos = Pos + 1
            If IsOp("*") Then
                Name = first & ".*"
                Pos = Pos + 1
                Exit Function
            End If
            k = PeekKind()
            If k <> "name" And k <> "word" Then Fail "expected a name after '.'"
            Name = Toks(Pos)
            Pos = Pos + 1
        Else
            Name = first
        End If
    End Function

    ' A literal or a ? parameter; returns Array(kind, value) with kind "v".
    Public Function Value()
        Dim k, t
        k = PeekKind()
        t = Peek()
        If k = "num" Then
            Value = Zx_Num(t)
            If InStr(t, ".") = 0 And Abs(Value) <= 2147483647 Then Value = CLng(Value)
        ElseIf k = "str" Then
            Value = t
        ElseIf k = "date" Then
            If Not IsDate(t) Then Fail "bad date #" & t & "#"
            Value = CDate(t)
        ElseIf IsOp("?") Then
            If ParamPos > UBound(Params) Then Zx_AdoError -2147217904, "No value given for one or more required parameters. (" & Text & ")"
            Value = Params(ParamPos)
            ParamPos = ParamPos + 1
        ElseIf IsWord("TRUE") Then
            Value = True
        ElseIf IsWord("FALSE") Then
            Value = False
        ElseIf IsWord("NULL") Then
            Value = Null
        Else
            Fail "expected a value at '" & t & "'"
        End If
        Pos = Pos + 1
    End Function
End Class

Function Zx_IsTableOption(opts)
    Zx_IsTableOption = False
    If VarType(opts) <> 10 Then Zx_IsTableOption = ((opts And Zx_adCmdTable) = Zx_adCmdTable)
End Function

Function Zx_PrevAllowsSign(kds, n)
    Zx_PrevAllowsSign = True
    If n > 0 Then Zx_PrevAllowsSign = (kds(n - 1) = "op" Or kds(n - 1) = "word")
End Function

Function Zx_IsReserved(w)
    Select Case UCase(w)
        Case "SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR", "NOT", "LIKE", "IS", "NULL", "INSERT", "INTO", _
             "VALUES", "UPDATE", "SET", "DELETE", "TOP", "ASC", "DESC", "TRUE", "FALSE", "GROUP", "HAVING", "JOIN", _
             "INNER", "LEFT", "RIGHT", "ON", "AS", "DISTINCT", "UNION", "IN", "BETWEEN"
            Zx_IsReserved = True
        Case Else
            Zx_IsReserved = False
    End Select
End Function

' The table name of a FROM/INTO/UPDATE clause, checked against the stand-in tables.
Function Zx_SqlTable(q)
    Dim n
    n = q.Name()
    If InStr(n, ".*") > 0 Then q.Fail "bad table name"
    Set Zx_SqlTable = Zx_GetTable(n)
End Function

Function Zx_ColOf(q, t, n)
    Dim dot
    Zx_ColOf = t.NeedCol(n)
End Function

' WHERE conditions as nested arrays: ("or", a, b) ("and", a, b) ("not", a) ("cmp", col, op, value)
' ("like", col, regexp) ("null", col, negate).
Function Zx_ParseOr(q, t)
    Dim a
    a = Zx_ParseAnd(q, t)
    Do While q.IsWord("OR")
        q.Pos = q.Pos + 1
        a = Array("or", a, Zx_ParseAnd(q, t))
    Loop
    Zx_ParseOr = a
End Function

Function Zx_ParseAnd(q, t)
    Dim a
    a = Zx_ParseNot(q, t)
    Do While q.IsWord("AND")
        q.Pos = q.Pos + 1
        a = Array("and", a, Zx_ParseNot(q, t))
    Loop
    Zx_ParseAnd = a
End Function

Function Zx_ParseNot(q, t)
    Dim c, op, v, negate, re
    If q.IsWord("NOT") Then
        q.Pos = q.Pos + 1
        Zx_ParseNot = Array("not", Zx_ParseNot(q, t))
        Exit Function
    End If
    If q.IsOp("(") Then
        q.Pos = q.Pos + 1
        Zx_ParseNot = Zx_ParseOr(q, t)
        q.NeedOp ")"
        Exit Function
    End If
    c = Zx_ColOf(q, t, q.Name())
    If q.IsWord("IS") Then
        q.Pos = q.Pos + 1
        negate = False
        If q.IsWord("NOT") Then
            negate = True
            q.Pos = q.Pos + 1
        End If
        q.NeedWord "NULL"
        Zx_ParseNot = Array("null", c, negate)
        Exit Function
    End If
    negate = False
    If q.IsWord("NOT") Then
        negate = True
        q.Pos = q.Pos + 1
        If Not q.IsWord("LIKE") Then q.Fail "expected LIKE after NOT"
    End If
    If q.IsWord("LIKE") Then
        q.Pos = q.Pos + 1
        v = Zx_Deref(q.Value())
        If IsNull(v) Then q.Fail "LIKE Null"
        Set re = New RegExp
        re.IgnoreCase = True
        re.Global = False
        re.Pattern = "^" & Zx_LikePattern(CStr(v)) & "$"
        Zx_ParseNot = Array("like", c, re)
        If negate Then Zx_ParseNot = Array("not", Zx_ParseNot)
        Exit Function
    End If
    If q.PeekKind() <> "op" Then q.Fail "expected a comparison at '" & q.Peek() & "'"
    op = q.Peek()
    If op <> "=" And op <> "<>" And op <> "<" And op <> ">" And op <> "<=" And op <> ">=" Then q.Fail "unsupported operator " & op
    q.Pos = q.Pos + 1
    v = q.Value()
    v = Zx_Coerce(v, t.Kind(c), t.Col(c))
    Zx_ParseNot = Array("cmp", c, op, v)
End Function

' LIKE with % and _ (and Jet's * and ?) as a regular expression.
Function Zx_LikePattern(p)
    Dim i, c, r
    r = ""
    For i = 1 To Len(p)
        c = Mid(p, i, 1)
        Select Case c
            Case "%", "*": r = r & "[\s\S]*"
            Case "_", "?": r = r & "[\s\S]"
            Case "\", ".", "+", "^", "$", "(", ")", "[", "]", "{", "}", "|": r = r & "\" & c
            Case Else: r = r & c
        End Select
    Next
    Zx_LikePattern = r
End Function

Function Zx_Compare(a, b, kind)
    ' -1, 0, 1; text ignores case
    If kind = "S" Then
        Zx_Compare = StrComp(CStr(a), CStr(b), 1)
    ElseIf kind = "B" Then
        Zx_Compare = Sgn(CLng(CBool(b)) - CLng(CBool(a)))
        Zx_Compare = -Zx_Compare
    ElseIf kind = "T" Then
        Zx_Compare = Sgn(CDbl(a) - CDbl(b))
    Else
        Zx_Compare = Sgn(CDbl(a) - CDbl(b))
    End If
End Function

Function Zx_Match(cond, t, r)
    Dim v, c
    If Not IsArray(cond) Then Zx_Match = True: Exit Function
    Select Case cond(0)
        Case "or": Zx_Match = Zx_Match(cond(1), t, r) Or Zx_Match(cond(2), t, r)
        Case "and"
            Zx_Match = Zx_Match(cond(1), t, r)
            If Zx_Match Then Zx_Match = Zx_Match(cond(2), t, r)
        Case "not": Zx_Match = Not Zx_Match(cond(1), t, r)
        Case "null"
            Zx_Match = IsNull(r(cond(1)))
            If cond(2) Then Zx_Match = Not Zx_Match
        Case "like"
            v = r(cond(1))
            If IsNull(v) Then Zx_Match = False Else Zx_Match = cond(2).Test(CStr(v))
        Case "cmp"
            v = r(cond(1))
            If IsNull(v) Or IsNull(cond(3)) Then Zx_Match = False: Exit Function
            c = Zx_Compare(v, cond(3), t.Kind(cond(1)))
            Select Case cond(2)
                Case "=": Zx_Match = (c = 0)
                Case "<>": Zx_Match = (c <> 0)
                Case "<": Zx_Match = (c < 0)
                Case ">": Zx_Match = (c > 0)
                Case "<=": Zx_Match = (c <= 0)
                Case ">=": Zx_Match = (c >= 0)
            End Select
    End Select
End Function

Function Zx_WhereOf(q, t)
    Zx_WhereOf = Empty
    If q.IsWord("WHERE") Then
        q.Pos = q.Pos + 1
        Zx_WhereOf = Zx_ParseOr(q, t)
    End If
End Function

' Ids of the rows matching cond, in table order.
Function Zx_MatchingIds(t, cond)
    Dim ids
    Dim id, n
    ReDim ids(t.Rows.Count)
    n = 0
    For Each id In Zx_KeysOf(t.Rows)
        If Zx_Match(cond, t, t.Row(id)) Then
            ids(n) = id
            n = n + 1
        End If
    Next
    If n = 0 Then
        Zx_MatchingIds = Array()
    Else
        ReDim Preserve ids(n - 1)
        Zx_MatchingIds = ids
    End If
End Function

' Stable merge sort of row ids by the ORDER BY keys (Array of Array(col, descending)).
Function Zx_RowLess(t, a, b, keys)
    Dim i, va, vb, c
    Zx_RowLess = 0
    For i = 0 To UBound(keys)
        va = t.Cell(a, keys(i)(0))
        vb = t.Cell(b, keys(i)(0))
        If IsNull(va) And IsNull(vb) Then
            c = 0
        ElseIf IsNull(va) Then
            c = -1
        ElseIf IsNull(vb) Then
            c = 1
        Else
            c = Zx_Compare(va, vb, t.Kind(keys(i)(0)))
        End If
        If keys(i)(1) Then c = -c
        If c <> 0 Then Zx_RowLess = c: Exit Function
    Next
End Function

Function Zx_SortIds(t, ids, keys)
    Dim out
    Dim n, mid, lft, rgt, i, j, k
    n = UBound(ids) + 1
    If n <= 1 Then Zx_SortIds = ids: Exit Function
    mid = n \ 2
    ReDim lft(mid - 1)
    ReDim rgt(n - mid - 1)
    For i = 0 To mid - 1
        lft(i) = ids(i)
    Next
    For i = mid To n - 1
        rgt(i - mid) = ids(i)
    Next
    lft = Zx_SortIds(t, lft, keys)
    rgt = Zx_SortIds(t, rgt, keys)
    ReDim out(n - 1)
    i = 0
    j = 0
    For k = 0 To n - 1
        If j > UBound(rgt) Then
            out(k) = lft(i)
            i = i + 1
        ElseIf i > UBound(lft) Then
            out(k) = rgt(j)
            j = j + 1
        ElseIf Zx_RowLess(t, rgt(j), lft(i), keys) < 0 Then
            out(k) = rgt(j)
            j = j + 1
        Else
            out(k) = lft(i)
            i = i + 1
        End If
    Next
    Zx_SortIds = out
End Function

' Runs a statement. For SELECT fills rs (Zx_Recordset) and returns -1; otherwise the number of
' rows changed.
Function Zx_RunSql(conn, sql, params, rs)
    Dim nm, ks, vs
    Dim q, t, cols, n, keys, ids, cond, i, c, top, vals, id, r, changed, names
    Set q = New Zx_Sql
    q.Params = params
    q.ParamPos = 0
    q.Tokenize CStr(sql)
    If q.IsWord("SELECT") Then
        q.Pos = q.Pos + 1
        top = -1
        If q.IsWord("TOP") Then
            q.Pos = q.Pos + 1
            If q.PeekKind() <> "num" Then q.Fail "TOP needs a number"
            top = CLng(q.Peek())
            q.Pos = q.Pos + 1
        End If
        If q.IsOp("*") Then
            q.Pos = q.Pos + 1
            names = Empty
        Else
            ReDim nm(q.Count)
            n = 0
            Do
                nm(n) = q.Name()
                n = n + 1
                If Not q.IsOp(",") Then Exit Do
                q.Pos = q.Pos + 1
            Loop
            ReDim Preserve nm(n - 1)
            names = nm
        End If
        q.NeedWord "FROM"
        Set t = Zx_SqlTable(q)
        If IsEmpty(names) Then
            ReDim cols(UBound(t.Cols))
            For i = 0 To UBound(t.Cols)
                cols(i) = i
            Next
        Else
            ReDim cols(UBound(names))
            For i = 0 To UBound(names)
                If Right(names(i), 2) = ".*" Then q.Fail "table.* in a column list"
                cols(i) = t.NeedCol(names(i))
            Next
        End If
        cond = Zx_WhereOf(q, t)
        keys = Empty
        If q.IsWord("ORDER") Then
            q.Pos = q.Pos + 1
            q.NeedWord "BY"
            ReDim ks(q.Count)
            n = 0
            Do
                c = t.NeedCol(q.Name())
                If q.IsWord("DESC") Then
                    ks(n) = Array(c, True)
                    q.Pos = q.Pos + 1
                Else
                    If q.IsWord("ASC") Then q.Pos = q.Pos + 1
                    ks(n) = Array(c, False)
                End If
                n = n + 1
                If Not q.IsOp(",") Then Exit Do
                q.Pos = q.Pos + 1
            Loop
            ReDim Preserve ks(n - 1)
            keys = ks
        End If
        If Not q.AtEnd() Then q.Fail "unexpected '" & q.Peek() & "'"
        ids = Zx_MatchingIds(t, cond)
        If IsArray(keys) Then ids = Zx_SortIds(t, ids, keys)
        If top >= 0 And UBound(ids) + 1 > top Then
            If top = 0 Then
                ids = Array()
            Else
                ReDim Preserve ids(top - 1)
            End If
        End If
        rs.Zx_Fill conn, t, cols, ids, sql
        Zx_RunSql = -1
    ElseIf q.IsWord("INSERT") Then
        q.Pos = q.Pos + 1
        q.NeedWord "INTO"
        Set t = Zx_SqlTable(q)
        If q.IsOp("(") Then
            q.Pos = q.Pos + 1
            ReDim nm(q.Count)
            n = 0
            Do
                nm(n) = t.NeedCol(q.Name())
                n = n + 1
                If Not q.IsOp(",") Then Exit Do
                q.Pos = q.Pos + 1
            Loop
            q.NeedOp ")"
            ReDim Preserve nm(n - 1)
            cols = nm
        Else
            ReDim cols(UBound(t.Cols))
            For i = 0 To UBound(t.Cols)
                cols(i) = i
            Next
        End If
        q.NeedWord "VALUES"
        q.NeedOp "("
        ReDim vals(UBound(t.Cols))
        For i = 0 To UBound(t.Cols)
            vals(i) = Null
        Next
        For i = 0 To UBound(cols)
            If i > 0 Then q.NeedOp ","
            vals(cols(i)) = Zx_Deref(q.Value())
        Next
        q.NeedOp ")"
        If Not q.AtEnd() Then q.Fail "unexpected '" & q.Peek() & "'"
        t.Insert vals
        Zx_RunSql = 1
    ElseIf q.IsWord("UPDATE") Then
        q.Pos = q.Pos + 1
        Set t = Zx_SqlTable(q)
        q.NeedWord "SET"
        ReDim nm(q.Count)
        ReDim vs(q.Count)
        n = 0
        Do
            nm(n) = t.NeedCol(q.Name())
            q.NeedOp "="
            vs(n) = Zx_Coerce(q.Value(), t.Kind(nm(n)), t.Col(nm(n)))
            n = n + 1
            If Not q.IsOp(",") Then Exit Do
            q.Pos = q.Pos + 1
        Loop
        cond = Zx_WhereOf(q, t)
        If Not q.AtEnd() Then q.Fail "unexpected '" & q.Peek() & "'"
        changed = 0
        For Each id In Zx_MatchingIds(t, cond)
            r = t.Row(id)
            For i = 0 To n - 1
                r(nm(i)) = vs(i)
            Next
            t.SetRow id, r
            changed = changed + 1
        Next
        If changed > 0 Then Zx_DbDirty = True
        Zx_RunSql = changed
    ElseIf q.IsWord("DELETE") Then
        q.Pos = q.Pos + 1
        If q.IsOp("*") Then q.Pos = q.Pos + 1
        q.NeedWord "FROM"
        Set t = Zx_SqlTable(q)
        cond = Zx_WhereOf(q, t)
        If Not q.AtEnd() Then q.Fail "unexpected '" & q.Peek() & "'"
        changed = 0
        For Each id In Zx_MatchingIds(t, cond)
            t.Rows.Remove id
            changed = changed + 1
        Next
        If changed > 0 Then Zx_DbDirty = True
        Zx_RunSql = changed
    Else
        q.Fail "only SELECT, INSERT, UPDATE and DELETE are understood"
    End If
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
    Private mSnapshot
    Private mDepth

    Private Sub Class_Initialize()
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
        State = Zx_adStateOpen
        Zx_DbLoad
    End Sub

    Public Sub Close()
        If mDepth > 0 Then RollbackTrans
        State = Zx_adStateClosed
    End Sub

    Public Sub Zx_NeedOpen()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
    End Sub

    Public Function Execute(sql, affected, opts)
        Dim rs, n
        Zx_NeedOpen
        Set rs = Zx_NewRecordset()
        n = Zx_RunSql(Self, sql, Array(), rs)
        If VarType(affected) <> 10 Then affected = n
        Set Execute = rs
    End Function

    Public Function BeginTrans()
        Zx_NeedOpen
        If mDepth > 0 Then Zx_AdoError 3251, "test stand-in: nested transactions are not supported"
        mSnapshot = Zx_TablesText(Zx_Db)
        mDepth = 1
        BeginTrans = 1
    End Function

    Public Sub CommitTrans()
        If mDepth = 0 Then Zx_AdoError 3251, "No transaction is active."
        mDepth = 0
        mSnapshot = Empty
    End Sub

    Public Sub RollbackTrans()
        If mDepth = 0 Then Zx_AdoError 3251, "No transaction is active."
        Set Zx_Db = Zx_TablesFromText(mSnapshot)
        Zx_DbDirty = True
        mDepth = 0
        mSnapshot = Empty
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
    Private mTable
    Private mCols
    Private mIds
    Private mCount
    Private mPos
    Private mEdit
    Private mNew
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
        Set mTable = Nothing
        Set Fields = ZxHost.NewList()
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
        ElseIf Zx_IsTableOption(opts) And InStr(LTrim(Source), " ") = 0 Then
            Zx_RunSql c, "SELECT * FROM [" & Replace(Replace(Source, "[", ""), "]", "") & "]", Array(), Self
        Else
            Zx_RunSql c, Source, Array(), Self
        End If
    End Sub

    ' Called by Zx_RunSql with the rows of a SELECT.
    Public Sub Zx_Fill(conn, t, cols, ids, sql)
        Dim i, f
        Set mTable = t
        mCols = cols
        mIds = ids
        mCount = UBound(ids) + 1
        If mCount > 0 Then mPos = 1 Else mPos = 0
        If IsObject(conn) Then Set mConn = conn
        If IsEmpty(Source) Then Source = sql
        Set Fields = ZxHost.NewList()
        For i = 0 To UBound(cols)
            Set f = New Zx_Field
            f.Zx_IsValue = True
            Set f.Rs = Self
            f.Index = i
            f.Name = t.Col(cols(i))
            f.Type = Zx_AdoType(t.TypeWord(cols(i)))
            f.DefinedSize = 255
            f.Attributes = 0
            f.Precision = 0
            f.NumericScale = 0
            Fields.Add f.Name, f
        Next
        State = Zx_adStateOpen
        EditMode = Zx_adEditNone
        Set mEdit = Nothing
    End Sub

    Public Sub Close()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
        State = Zx_adStateClosed
        Set mTable = Nothing
        mCount = 0
        mPos = 0
        EditMode = Zx_adEditNone
    End Sub

    Private Sub NeedOpen()
        If State <> Zx_adStateOpen Then Zx_AdoError 3704, "Operation is not allowed when the object is closed."
    End Sub

    Private Sub NeedRecord()
        NeedOpen
        If EditMode = Zx_adEditAdd Then Exit Sub
        If mPos < 1 Or mPos > mCount Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        If Not mTable.Rows.Exists(mIds(mPos - 1)) Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
    End Sub

    Private Sub NeedUpdatable()
        If LockType = Zx_adLockReadOnly Then Zx_AdoError 3251, "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."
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
            Zx_GetStored = mTable.Cell(mIds(mPos - 1), mCols(i))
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
        Dim c
        NeedRecord
        NeedUpdatable
        c = mCols(i)
        If mTable.Kind(c) = "A" And EditMode <> Zx_adEditAdd Then Zx_AdoError -2147217887, "Field '" & mTable.Col(c) & "' cannot be updated (AutoNumber)."
        If EditMode = Zx_adEditNone Then
            Set mEdit = CreateObject("Scripting.Dictionary")
            EditMode = Zx_adEditInProgress
        End If
        mEdit(i) = Zx_Coerce(v, mTable.Kind(c), mTable.Col(c))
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
        PageCount = (mCount + mPageSize - 1) \ mPageSize
    End Property

    Public Property Get AbsolutePosition()
        NeedOpen
        If mCount = 0 Then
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
        If CLng(n) < 1 Or CLng(n) > mCount Then Zx_AdoError 3001, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
        Leave
        mPos = CLng(n)
    End Property

    Public Property Get AbsolutePage()
        NeedOpen
        If mCount = 0 Then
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
        If CLng(n) < 1 Or (CLng(n) - 1) * mPageSize + 1 > mCount Then Zx_AdoError 3001, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."
        Leave
        mPos = (CLng(n) - 1) * mPageSize + 1
    End Property

    Public Property Get Bookmark()
        NeedRecord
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

    Public Sub MoveFirst()
        NeedOpen
        Leave
        If mCount > 0 Then mPos = 1
    End Sub

    Public Sub MoveLast()
        NeedOpen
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
        If mPos < 1 Or mCount = 0 Then Zx_AdoError 3021, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
        Leave
        mPos = mPos - 1
        SkipDeleted -1
    End Sub

    Public Sub Move(n, start)
        Dim target
        NeedOpen
        Leave
        target = mPos + CLng(n)
        If target < 0 Then target = 0
        If target > mCount + 1 Then target = mCount + 1
        mPos = target
    End Sub

    Private Sub SkipDeleted(dirn)
        Do While mPos >= 1 And mPos <= mCount
            If mTable.Rows.Exists(mIds(mPos - 1)) Then Exit Do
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

    Public Sub Update(flds, vals)
        Dim r, k, id, i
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
        If EditMode = Zx_adEditAdd Then
            ReDim r(UBound(mTable.Cols))
            For i = 0 To UBound(r)
                r(i) = Null
            Next
            For Each k In Zx_KeysOf(mEdit)
                r(mCols(k)) = mEdit(k)
            Next
            id = mTable.Insert(r)
            mCount = mCount + 1
            ReDim Preserve mIds(mCount - 1)
            mIds(mCount - 1) = id
            mPos = mCount
        Else
            r = mTable.Row(mIds(mPos - 1))
            For Each k In Zx_KeysOf(mEdit)
                r(mCols(k)) = mEdit(k)
            Next
            mTable.SetRow mIds(mPos - 1), r
            Zx_DbDirty = True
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
        mTable.Rows.Remove mIds(mPos - 1)
        Zx_DbDirty = True
        EditMode = Zx_adEditNone
    End Sub

    Public Sub Requery(opts)
        Dim src
        NeedOpen
        Leave
        src = Source
        State = Zx_adStateClosed
        Zx_RunSql mConn, src, Array(), Self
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
        ReDim rows(UBound(mCols), want - 1)
        For j = 0 To want - 1
            For i = 0 To UBound(mCols)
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
    Public Sub Append(p)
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
