' ASP intrinsic objects for one request, emulated in VBScript for the tests.
' The runner prepends this file (and ado.vbs) to the translated page, then a few lines that
' fill Zx_Req with the request (Zx_Req.AddQuery / AddForm / SetVar) and call Zx_Begin.
' State that outlives the request (Session, Application, the stand-in tables) lives in files of
' the request's work folder and is written back by Zx_Finish (also after an error).
Dim Zx_WorkDir, Zx_SiteDir, Zx_ScriptName, Zx_FileCodePage, Zx_Finished
Zx_Finished = False
Dim Zx_Latin1
Set Zx_Latin1 = New RegExp
Zx_Latin1.Pattern = "[\xA0-\xFF]"

' ---- value files: one "key TAB type TAB value" line per entry ----
Function Zx_Esc(s)
    Zx_Esc = Replace(Replace(Replace(Replace(s, "%", "%25"), vbTab, "%09"), vbCr, "%0D"), vbLf, "%0A")
End Function

Function Zx_Unesc(s)
    Zx_Unesc = Replace(Replace(Replace(Replace(s, "%09", vbTab), "%0D", vbCr), "%0A", vbLf), "%25", "%")
End Function

Function Zx_Pad(n, w)
    Zx_Pad = Right(String(w, "0") & CStr(n), w)
End Function

' Numbers in the state files always use "." whatever the engine's locale.
Dim Zx_DecSep
Zx_DecSep = Mid(CStr(0.5), 2, 1)

Function Zx_NumText(v)
    Zx_NumText = Replace(CStr(v), Zx_DecSep, ".")
End Function

Function Zx_Num(s)
    Zx_Num = CDbl(Replace(s, ".", Zx_DecSep))
End Function

Function Zx_DateText(d)
    Zx_DateText = Zx_Pad(Year(d), 4) & "-" & Zx_Pad(Month(d), 2) & "-" & Zx_Pad(Day(d), 2) & " " & _
                  Zx_Pad(Hour(d), 2) & ":" & Zx_Pad(Minute(d), 2) & ":" & Zx_Pad(Second(d), 2)
End Function

Function Zx_ParseDate(s)
    Zx_ParseDate = DateSerial(CInt(Mid(s, 1, 4)), CInt(Mid(s, 6, 2)), CInt(Mid(s, 9, 2)))
    If Len(s) >= 19 Then Zx_ParseDate = Zx_ParseDate + TimeSerial(CInt(Mid(s, 12, 2)), CInt(Mid(s, 15, 2)), CInt(Mid(s, 18, 2)))
End Function

' Type letter and text of a value that a session or application may keep.
Function Zx_Encode(v)
    Select Case VarType(v)
        Case 0: Zx_Encode = "E" & vbTab
        Case 1: Zx_Encode = "N" & vbTab
        Case 2, 3, 17: Zx_Encode = "L" & vbTab & Zx_NumText(v)
        Case 4, 5: Zx_Encode = "D" & vbTab & Zx_NumText(v)
        Case 6: Zx_Encode = "C" & vbTab & Zx_NumText(v)
        Case 7: Zx_Encode = "T" & vbTab & Zx_DateText(v)
        Case 8: Zx_Encode = "S" & vbTab & Zx_Esc(v)
        Case 11: If v Then Zx_Encode = "B" & vbTab & "1" Else Zx_Encode = "B" & vbTab & "0"
        Case Else
            ZxHost.NoteError vbObjectError + 900, "test runner: a value of VarType " & VarType(v) & " cannot be kept in Session or Application"
            Err.Raise vbObjectError + 900, "Zx", "test runner: a value of VarType " & VarType(v) & " cannot be kept in Session or Application"
    End Select
End Function

Function Zx_Decode(t, s)
    Select Case t
        Case "E": Zx_Decode = Empty
        Case "N": Zx_Decode = Null
        Case "L": If Abs(Zx_Num(s)) <= 2147483647 Then Zx_Decode = CLng(Zx_Num(s)) Else Zx_Decode = Zx_Num(s)
        Case "D": Zx_Decode = Zx_Num(s)
        Case "C": Zx_Decode = CCur(Zx_Num(s))
        Case "T": Zx_Decode = Zx_ParseDate(s)
        Case "B": Zx_Decode = (s = "1")
        Case Else: Zx_Decode = Zx_Unesc(s)
    End Select
End Function

Sub Zx_LoadValues(d, path)
    Dim text, lines, i, parts
    text = ZxHost.ReadText(path)
    If IsEmpty(text) Then Exit Sub
    lines = Split(text, vbLf)
    For i = 0 To UBound(lines)
        parts = Split(lines(i), vbTab)
        If UBound(parts) >= 2 Then d(Zx_Unesc(parts(0))) = Zx_Decode(parts(1), parts(2))
    Next
End Sub

Sub Zx_SaveValues(d, path)
    Dim k, out
    out = ""
    For Each k In Zx_KeysOf(d)
        If Not IsObject(d(k)) Then out = out & Zx_Esc(k) & vbTab & Zx_Encode(d(k)) & vbLf
    Next
    ZxHost.WriteText path, out
End Sub

Function Zx_NewDict()
    Dim d
    Set d = CreateObject("Scripting.Dictionary")
    d.CompareMode = 1
    Set Zx_NewDict = d
End Function

' ---- Request ----
' The query string and the posted form arrive as bytes (one character per byte, as the
' browser sent them). IIS turns them into text with Response.CodePage as it stands when the
' page first reads the collection, so a page must set it before reading (as on IIS).
Class Zx_Request
    Private rawQuery
    Private rawForm
    Private doneQuery
    Private doneForm
    Private qs
    Private fm
    Public ServerVariables
    Public Cookies
    Private Sub Class_Initialize()
        Set rawQuery = Zx_NewList()
        Set rawForm = Zx_NewList()
        Set qs = Zx_NewDict()
        Set fm = Zx_NewDict()
        doneQuery = False
        doneForm = False
        Set ServerVariables = Zx_NewDict()
        Set Cookies = Zx_NewDict()
    End Sub
    ' Repeated names give one value, the parts joined by ", " (as IIS does).
    Private Sub AddTo(d, k, v)
        If d.Exists(k) Then d(k) = d(k) & ", " & v Else d(k) = v
    End Sub
    Private Sub DecodeInto(raw, d)
        Dim i
        For i = 0 To raw.Count - 1 Step 2
            AddTo d, Zx_DecodeBytes(raw(i), Response.CodePage), Zx_DecodeBytes(raw(i + 1), Response.CodePage)
        Next
    End Sub
    Public Property Get QueryString()
        If Not doneQuery Then DecodeInto rawQuery, qs: doneQuery = True
        Set QueryString = qs
    End Property
    Public Property Get Form()
        If Not doneForm Then DecodeInto rawForm, fm: doneForm = True
        Set Form = fm
    End Property
    Public Sub AddQuery(k, v)
        rawQuery.Add rawQuery.Count, k
        rawQuery.Add rawQuery.Count, v
    End Sub
    Public Sub AddForm(k, v)
        rawForm.Add rawForm.Count, k
        rawForm.Add rawForm.Count, v
    End Sub
    Public Sub SetVar(k, v)
        ServerVariables(k) = v
    End Sub
    Public Sub AddCookie(k, v)
        Cookies(k) = v
    End Sub
    Public Default Function Item(k)
        Dim q, f
        Set q = QueryString
        Set f = Form
        Item = Empty
        If q.Exists(k) Then
            Item = q(k)
        ElseIf f.Exists(k) Then
            Item = f(k)
        ElseIf Cookies.Exists(k) Then
            Item = Cookies(k)
        ElseIf ServerVariables.Exists(k) Then
            Item = ServerVariables(k)
        End If
    End Function
    Public Property Get TotalBytes()
        TotalBytes = 0
    End Property
End Class

' ---- Response ----
Class Zx_Response
    Public Buffer
    Public CodePage
    Public Charset
    Public ContentType
    Public Status
    Public Expires
    Public ExpiresAbsolute
    Public CacheControl
    Public Headers
    Public Cookies
    Public RedirectTo
    Public HeadersSent
    Private Sub Class_Initialize()
        Buffer = True
        CodePage = 1252
        Charset = ""
        ContentType = "text/html"
        Status = "200 OK"
        RedirectTo = ""
        HeadersSent = False
        Set Headers = Zx_NewDict()
        Set Cookies = Zx_NewDict()
    End Sub
    Public Sub Write(v)
        Dim x
        x = Zx_Deref(v)
        If IsNull(x) Or IsEmpty(x) Then Exit Sub
        If Not Buffer Then HeadersSent = True
        ZxHost.Write CStr(x), CodePage
    End Sub
    Public Sub BinaryWrite(v)
        Write v
    End Sub
    Public Sub AddHeader(k, v)
        Zx_HeaderCheck
        Headers(k) = v
    End Sub
    Public Sub AppendToLog(s)
    End Sub
    Public Sub Clear()
        If Not HeadersSent Then ZxHost.ClearBody
    End Sub
    Public Sub Flush()
        HeadersSent = True
    End Sub
    Public Property Get IsClientConnected()
        IsClientConnected = True
    End Property
    Public Sub Redirect(url)
        Zx_HeaderCheck
        RedirectTo = url
        Status = "302 Object moved"
        ZxHost.ClearBody
        ZxHost.Write "<head><title>Object moved</title></head>" & vbCrLf & "<body><h1>Object Moved</h1>This object may be found <a HREF=""" & url & """>here</a>.</body>" & vbCrLf, CodePage
        Zx_Finish
    End Sub
    ' Response.End: "End" is a keyword, the host's proxy maps the name here.
    Public Sub Zx_End()
        Zx_Finish
    End Sub
    Private Sub Zx_HeaderCheck()
        If HeadersSent Then
            ZxHost.NoteError vbObjectError + 901, "Response object error 'ASP 0156 : 80004005': the HTTP headers are already written to the client browser"
            Err.Raise vbObjectError + 901, "Response object", "The HTTP headers are already written to the client browser"
        End If
    End Sub
End Class

' ---- Session and Application ----
Class Zx_Session
    Public Contents
    Public SessionID
    Public Timeout
    Public CodePage
    Public LCID
    Public Abandoned
    Public StaticObjects
    Private Sub Class_Initialize()
        Set Contents = Zx_NewDict()
        Set StaticObjects = Zx_NewDict()
        Timeout = 20
        CodePage = 1252
        LCID = 1033
        Abandoned = False
    End Sub
    Public Default Property Get Item(k)
        If IsObject(Contents(k)) Then Set Item = Contents(k) Else Item = Contents(k)
    End Property
    Public Property Let Item(k, v)
        Contents(k) = v
    End Property
    Public Property Set Item(k, v)
        Set Contents(k) = v
    End Property
    ' IIS ends the session after the page; its contents stay readable until then.
    Public Sub Abandon()
        Abandoned = True
    End Sub
End Class

Class Zx_Application
    Public Contents
    Public StaticObjects
    Private Sub Class_Initialize()
        Set Contents = Zx_NewDict()
        Set StaticObjects = Zx_NewDict()
    End Sub
    Public Default Property Get Item(k)
        If IsObject(Contents(k)) Then Set Item = Contents(k) Else Item = Contents(k)
    End Property
    Public Property Let Item(k, v)
        Contents(k) = v
    End Property
    Public Property Set Item(k, v)
        Set Contents(k) = v
    End Property
    Public Sub Lock()
    End Sub
    Public Sub Unlock()
    End Sub
End Class

' ---- Server ----
Class Zx_Server
    Public ScriptTimeout
    Private Sub Class_Initialize()
        ScriptTimeout = 90
    End Sub
    Public Function CreateObject(progId)
        Set CreateObject = Zx_CreateObject(progId)
    End Function
    ' Paths starting with "/" are taken from the site root, others from the page's folder.
    Public Function MapPath(p)
        Dim rel, base, parts, i, outParts, n
        rel = Replace(p, "\", "/")
        If Left(rel, 1) = "/" Then
            base = ""
        Else
            base = Zx_ScriptName
            base = Left(base, InStrRev(base, "/"))
        End If
        parts = Split(base & rel, "/")
        ReDim outParts(UBound(parts))
        n = 0
        For i = 0 To UBound(parts)
            If parts(i) = ".." Then
                If n > 0 Then n = n - 1
            ElseIf parts(i) <> "" And parts(i) <> "." Then
                outParts(n) = parts(i)
                n = n + 1
            End If
        Next
        MapPath = Zx_SiteDir
        For i = 0 To n - 1
            MapPath = MapPath & "\" & outParts(i)
        Next
    End Function
    Public Function HTMLEncode(s)
        If IsNull(s) Or IsEmpty(s) Then HTMLEncode = "": Exit Function
        Dim r, i, c, code
        r = Replace(Replace(Replace(Replace(CStr(s), "&", "&amp;"), "<", "&lt;"), ">", "&gt;"), """", "&quot;")
        ' IIS writes characters 160 to 255 of the code page as numeric references; IIS's own
        ' encoder is native code, so text without them costs no loop here either.
        If Not Zx_Latin1.Test(r) Then
            HTMLEncode = r
            Exit Function
        End If
        HTMLEncode = ""
        For i = 1 To Len(r)
            c = Mid(r, i, 1)
            code = AscW(c)
            If code >= 160 And code <= 255 Then HTMLEncode = HTMLEncode & "&#" & code & ";" Else HTMLEncode = HTMLEncode & c
        Next
    End Function
    Public Function URLEncode(s)
        Dim i, c, code, r
        r = ""
        If IsNull(s) Or IsEmpty(s) Then URLEncode = "": Exit Function
        s = CStr(s)
        For i = 1 To Len(s)
            c = Mid(s, i, 1)
            code = AscW(c)
            If (code >= 97 And code <= 122) Or (code >= 65 And code <= 90) Or (code >= 48 And code <= 57) Then
                r = r & c
            ElseIf c = " " Then
                r = r & "+"
            ElseIf code < 128 Then
                r = r & "%" & Right("0" & Hex(code), 2)
            Else
                r = r & Zx_PercentBytes(c, Response.CodePage)
            End If
        Next
        URLEncode = r
    End Function
    Public Function URLPathEncode(s)
        URLPathEncode = Replace(URLEncode(s), "+", "%20")
    End Function
    Public Function GetLastError()
        Set GetLastError = Nothing
    End Function
    Public Sub Execute(p)
        ZxHost.NoteError vbObjectError + 902, "test runner: Server.Execute is not emulated"
        Err.Raise vbObjectError + 902, "Server", "test runner: Server.Execute is not emulated"
    End Sub
    Public Sub Transfer(p)
        Execute p
    End Sub
End Class

' Percent-encoded bytes of one character in the given code page.
Function Zx_PercentBytes(c, cp)
    Dim code, b
    code = AscW(c)
    If code < 0 Then code = code + 65536
    If cp = 65001 Then
        If code < &H800& Then
            Zx_PercentBytes = "%" & Hex(&HC0 Or (code \ 64)) & "%" & Hex(&H80 Or (code And 63))
        Else
            Zx_PercentBytes = "%" & Hex(&HE0 Or (code \ 4096)) & "%" & Hex(&H80 Or ((code \ 64) And 63)) & "%" & Hex(&H80 Or (code And 63))
        End If
    Else
        b = Zx_Byte1252(code)
        Zx_PercentBytes = "%" & Right("0" & Hex(b), 2)
    End If
End Function

Function Zx_Byte1252(code)
    Dim i, table
    If code < 256 And (code < 128 Or code >= 160) Then Zx_Byte1252 = code: Exit Function
    table = Array(&H20AC, 0, &H201A, &H192, &H201E, &H2026, &H2020, &H2021, &H2C6, &H2030, &H160, &H2039, &H152, 0, &H17D, 0, _
                  0, &H2018, &H2019, &H201C, &H201D, &H2022, &H2013, &H2014, &H2DC, &H2122, &H161, &H203A, &H153, 0, &H17E, &H178)
    Zx_Byte1252 = 63
    For i = 0 To 31
        If table(i) = code And code <> 0 Then Zx_Byte1252 = 128 + i
    Next
End Function

' A list of values in order: a dictionary keyed 0, 1, 2...
Function Zx_NewList()
    Set Zx_NewList = CreateObject("Scripting.Dictionary")
End Function

' Text of bytes (one character per byte) read in a code page: 65001 UTF-8 (a malformed
' sequence gives U+FFFD), otherwise Windows-1252.
Function Zx_DecodeBytes(s, cp)
    Dim i, b, n, code, k, out, table
    out = ""
    If cp = 65001 Then
        i = 1
        Do While i <= Len(s)
            b = ZxHost.CodeOf(Mid(s, i, 1))
            n = 0
            If b < &H80 Then
                code = b
            ElseIf b >= &HC2 And b < &HE0 Then
                code = b And &H1F: n = 1
            ElseIf b >= &HE0 And b < &HF0 Then
                code = b And &H0F: n = 2
            ElseIf b >= &HF0 And b < &HF5 Then
                code = b And &H07: n = 3
            Else
                code = &HFFFD
            End If
            For k = 1 To n
                If i + k > Len(s) Then code = &HFFFD: n = k - 1: Exit For
                b = ZxHost.CodeOf(Mid(s, i + k, 1))
                If (b And &HC0) <> &H80 Then code = &HFFFD: n = k - 1: Exit For
                code = code * 64 + (b And &H3F)
            Next
            i = i + 1 + n
            If code >= &H10000 Then
                code = code - &H10000
                out = out & ZxHost.CharOf(&HD800 + (code \ 1024)) & ZxHost.CharOf(&HDC00 + (code And 1023))
            Else
                out = out & ZxHost.CharOf(code)
            End If
        Loop
    Else
        table = Array(&H20AC, &H81, &H201A, &H192, &H201E, &H2026, &H2020, &H2021, &H2C6, &H2030, &H160, &H2039, &H152, &H8D, &H17D, &H8F, _
                      &H90, &H2018, &H2019, &H201C, &H201D, &H2022, &H2013, &H2014, &H2DC, &H2122, &H161, &H203A, &H153, &H9D, &H17E, &H178)
        For i = 1 To Len(s)
            b = ZxHost.CodeOf(Mid(s, i, 1))
            If b >= &H80 And b < &HA0 Then
                out = out & ZxHost.CharOf(table(b - &H80))
            Else
                out = out & Mid(s, i, 1)
            End If
        Next
    End If
    Zx_DecodeBytes = out
End Function

Function Zx_CreateObject(progId)
    Select Case LCase(progId)
        Case "adodb.connection": Set Zx_CreateObject = Zx_NewConnection()
        Case "adodb.recordset": Set Zx_CreateObject = Zx_NewRecordset()
        Case "adodb.command": Set Zx_CreateObject = Zx_NewCommand()
        Case Else: Set Zx_CreateObject = CreateObject(progId)
    End Select
End Function

Dim Request, Response, Session, Application, Server, Zx_Req
Set Request = ZxHost.Wrap(New Zx_Request, "querystring*,form*,servervariables*,cookies*")
Set Zx_Req = Request
Set Response = ZxHost.Wrap(New Zx_Response, "end=zx_end,cookies*,headers*")
Set Session = ZxHost.Wrap(New Zx_Session, "contents*,staticobjects*")
Set Application = ZxHost.Wrap(New Zx_Application, "contents*,staticobjects*")
Set Server = New Zx_Server

' Literal text of the page, written in the page file's own code page.
Sub Zx_Lit(s)
    If Not Response.Buffer Then Response.HeadersSent = True
    ZxHost.Write s, Zx_FileCodePage
End Sub

Sub Zx_Begin()
    Zx_LoadValues Session.Contents, Zx_WorkDir & "\session.txt"
    Zx_LoadValues Application.Contents, Zx_WorkDir & "\application.txt"
    Dim sid
    sid = ZxHost.ReadText(Zx_WorkDir & "\sessionid.txt")
    If IsEmpty(sid) Then sid = "1"
    Session.SessionID = CLng(Trim(sid))
End Sub

Sub Zx_WriteMeta()
    Dim out, k
    out = "STATUS" & vbTab & Zx_Esc(Response.Status) & vbLf & _
          "REDIRECT" & vbTab & Zx_Esc(Response.RedirectTo) & vbLf & _
          "CONTENTTYPE" & vbTab & Zx_Esc(Response.ContentType) & vbLf & _
          "CHARSET" & vbTab & Zx_Esc(Response.Charset) & vbLf & _
          "CODEPAGE" & vbTab & Response.CodePage & vbLf & _
          "FETCHED" & vbTab & Zx_RowsFetched & vbTab & Zx_QueriesRun & vbLf
    For Each k In Zx_KeysOf(Response.Headers)
        out = out & "HEADER" & vbTab & Zx_Esc(k) & vbTab & Zx_Esc(Response.Headers(k)) & vbLf
    Next
    For Each k In Zx_KeysOf(Response.Cookies)
        out = out & "COOKIE" & vbTab & Zx_Esc(k) & vbTab & Zx_Esc(Response.Cookies(k)) & vbLf
    Next
    ZxHost.WriteText Zx_WorkDir & "\meta.txt", out
End Sub

Sub Zx_SaveState()
    If Session.Abandoned Then
        Session.Contents.RemoveAll
        ZxHost.WriteText Zx_WorkDir & "\sessionid.txt", CStr(Session.SessionID + 1)
    End If
    Zx_SaveValues Session.Contents, Zx_WorkDir & "\session.txt"
    Zx_SaveValues Application.Contents, Zx_WorkDir & "\application.txt"
    Zx_DbSave
End Sub

' End of the request: save the state and stop the script wherever it is.
Sub Zx_Finish()
    If Zx_Finished Then ZxHost.Quit 0
    Zx_Finished = True
    Zx_SaveState
    Zx_WriteMeta
    ZxHost.Quit 0
End Sub

' Called by the host after an error the page did not handle.
Sub Zx_AfterError()
    If Zx_Finished Then Exit Sub
    Zx_Finished = True
    On Error Resume Next
    Zx_SaveState
    Response.Status = "500 Internal Server Error"
    Zx_WriteMeta
End Sub
