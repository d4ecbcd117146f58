' Built-in functions that Wine's VBScript engine lacks or gets wrong, written so that pages
' meant for IIS run unchanged. A function of the script replaces the engine's own.

Function AscW(s)
    AscW = ZxHost.CodeOf(s)
    If AscW > 32767 Then AscW = AscW - 65536
End Function

Function ChrW(n)
    ChrW = ZxHost.CharOf(n)
End Function

' Join with its delimiter (the one-argument form is not available here).
Function Join(a, d)
    Dim i, r
    r = ""
    For i = LBound(a) To UBound(a)
        If i > LBound(a) Then r = r & d
        r = r & a(i)
    Next
    Join = r
End Function

' Null goes through these as in VBScript on IIS (Wine raises Type mismatch).
Function Trim(s)
    Dim x
    x = Zx_Deref(s)
    If IsNull(x) Then Trim = Null Else Trim = LTrim(RTrim(x))
End Function

Function Left(s, n)
    Dim x
    x = Zx_Deref(s)
    If IsNull(x) Then Left = Null Else Left = Mid(x, 1, n)
End Function

Function DateValue(d)
    Dim t
    t = CDate(d)
    DateValue = DateSerial(Year(t), Month(t), Day(t))
End Function

Function TimeValue(d)
    Dim t
    t = CDate(d)
    TimeValue = TimeSerial(Hour(t), Minute(t), Second(t))
End Function

' DateDiff and DatePart for the usual intervals (no first-day-of-week arguments).
Function DateDiff(interval, d1, d2)
    Dim a, b
    a = CDate(d1)
    b = CDate(d2)
    Select Case LCase(interval)
        Case "yyyy": DateDiff = Year(b) - Year(a)
        Case "q": DateDiff = (Year(b) * 4 + (Month(b) - 1) \ 3) - (Year(a) * 4 + (Month(a) - 1) \ 3)
        Case "m": DateDiff = (Year(b) * 12 + Month(b)) - (Year(a) * 12 + Month(a))
        Case "d", "y": DateDiff = Fix(CDbl(DateSerial(Year(b), Month(b), Day(b))) - CDbl(DateSerial(Year(a), Month(a), Day(a))))
        Case "ww", "w": DateDiff = Fix((CDbl(DateSerial(Year(b), Month(b), Day(b))) - CDbl(DateSerial(Year(a), Month(a), Day(a)))) / 7)
        Case "h": DateDiff = Fix(Round((CDbl(b) - CDbl(a)) * 24, 6))
        Case "n": DateDiff = Fix(Round((CDbl(b) - CDbl(a)) * 1440, 4))
        Case "s": DateDiff = Fix(Round((CDbl(b) - CDbl(a)) * 86400, 2))
        Case Else: Err.Raise 5
    End Select
End Function

Function DatePart(interval, d)
    Dim t
    t = CDate(d)
    Select Case LCase(interval)
        Case "yyyy": DatePart = Year(t)
        Case "q": DatePart = (Month(t) - 1) \ 3 + 1
        Case "m": DatePart = Month(t)
        Case "y": DatePart = CLng(CDbl(DateSerial(Year(t), Month(t), Day(t))) - CDbl(DateSerial(Year(t), 1, 1))) + 1
        Case "d": DatePart = Day(t)
        Case "w": DatePart = Weekday(t)
        Case "h": DatePart = Hour(t)
        Case "n": DatePart = Minute(t)
        Case "s": DatePart = Second(t)
        Case Else: Err.Raise 5
    End Select
End Function

' IsNull and IsEmpty look at the value of an ADO Field, as on IIS (Wine's look at the object).
Function IsNull(v)
    If IsObject(v) Then IsNull = Zx_ValueIs(v, 1) Else IsNull = (VarType(v) = 1)
End Function

Function IsEmpty(v)
    If IsObject(v) Then IsEmpty = Zx_ValueIs(v, 0) Else IsEmpty = (VarType(v) = 0)
End Function

Function Zx_ValueIs(v, vt)
    Dim x
    Zx_ValueIs = False
    If Zx_IsValueObject(v) Then
        x = v.Value
        Zx_ValueIs = (VarType(x) = vt)
    End If
End Function

' The keys of a dictionary as an array (Wine cannot loop over obj.Member.Keys directly).
Function Zx_KeysOf(d)
    Zx_KeysOf = d.Keys()
End Function

' a(i) of a value the runner took out of "Split(...)(i)" (see indexCallResults).
Function Zx_Item(a, i)
    If IsObject(a) Then
        If IsObject(a(i)) Then Set Zx_Item = a(i) Else Zx_Item = a(i)
    Else
        Zx_Item = a(i)
    End If
End Function

' LCase and UCase of accented letters too (Wine's change ASCII letters only).
Function LCase(s)
    Dim x
    x = Zx_Deref(s)
    If IsNull(x) Then LCase = Null Else LCase = ZxHost.Lower(CStr(x))
End Function

Function UCase(s)
    Dim x
    x = Zx_Deref(s)
    If IsNull(x) Then UCase = Null Else UCase = ZxHost.Upper(CStr(x))
End Function
