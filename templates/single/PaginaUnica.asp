<%@ Language="VBScript" CodePage=65001 %>
<!--#include file="FilInc/AutoInclude⟪suffisso⟫.inc"-->
<%
'==============================================================================
'==============================================================================
' Creato da ⟪creato⟫
' Autore e analista:   ⟪autore⟫
' Pagina:              ⟪pagina⟫
' Scopo : pagina generica che NON contiene ne' campi ne' query: tutto (connessione,
'         tabelle, campi, chiavi, etichette e query) arriva dall'include AutoInclude.
'         Sceglie una query, ne mostra le righe in una griglia a pagine filtrabile
'         su un campo, apre una riga con un doppio click e salva le modifiche su
'         ogni tabella della query con un UPDATE per tabella in un'unica transazione.
'         I valori arrivano al database solo come parametri, mai nel testo SQL.
'==============================================================================
Response.Buffer = True
Response.CodePage = 65001
Response.CharSet = "utf-8"

'------------------------------------------------------------------------------
' 1) LOGOUT
'------------------------------------------------------------------------------
If Request.QueryString("logout") = "1" Then
    Session.Abandon
    Response.Redirect "Login.asp" ' <-- cambia con la tua pagina di login
End If

' Quando la pagina sta accanto al login del sito, vale solo per chi ha fatto l'accesso
Function AccessoRichiesto()
    Dim fsoLogin
    Set fsoLogin = Server.CreateObject("Scripting.FileSystemObject")
    AccessoRichiesto = fsoLogin.FileExists(Server.MapPath("Login.asp"))
    Set fsoLogin = Nothing
End Function
If AccessoRichiesto() Then
    If Session("LoggedIn") & "" <> "1" Or Session("Accesso") & "" = "" Or _
       Request.Cookies("ZolventAccesso") & "" <> Session("Accesso") & "" Then
        Response.Redirect "Login.asp"
        Response.End
    End If
End If

'------------------------------------------------------------------------------
' 2) COSTANTI ADO e variabili di lavoro
'------------------------------------------------------------------------------
Const adOpenStatic = 3
Const adLockReadOnly = 1
Const adUseClient = 3
Const adCmdText = 1
Const adParamInput = 1
Const PAGE_SIZE = ⟪righe⟫
Const PAGE_SIZE_DEFAULT = ⟪righe⟫
Const PAGE_SIZE_MIN = 1
Const PAGE_SIZE_MAX = 500
Const MAX_BUTTONS = 8

Dim PAGINA
PAGINA = Request.ServerVariables("SCRIPT_NAME")

Dim strConn, conn, rs, rsL, dictVal
Dim qry, nominativo, nav, pg, pageSize, gridPerc, gridW
Dim totPagine, totRecord, startBtn, endBtn
Dim nCol, voci, fTab, fCampo, fTipo, fLung, fPk, fTabIdx, fHdr
Dim tabsQ, nTab, aggreg, noPk, solaLettura, sGroup
Dim keyVal, keyTesto, vEd, modoEdit, msgEd, errEd, erroreGriglia
Dim sqlBase, sqlGrp, sqlOrd, sqlIniziale, sqlRicerca, sqlLista, campoFiltro
Dim valoriFiltro, nValori, azione, chiavi
fTab = Array()
fCampo = Array()
fTipo = Array()
fLung = Array()
fPk = Array()
fTabIdx = Array()
fHdr = Array()
tabsQ = Array()
keyVal = Array()
keyTesto = Array()
vEd = Array()
valoriFiltro = Array()
nValori = 0
modoEdit = False
msgEd = ""
errEd = ""
erroreGriglia = ""

'------------------------------------------------------------------------------
' 3) Stringa di connessione: arriva da AutoInclude.inc
'------------------------------------------------------------------------------
strConn = CONN_STRING

' Un include senza query (nessuna tabella scelta e nessuna query salvata) non ha nulla da mostrare
If Not IsArray(qCampi) Then
    Response.Write "<!DOCTYPE html>" & vbCrLf & "<html lang=""it""><head><meta charset=""utf-8""><title>FORM GENERICO</title></head><body>" & vbCrLf
    Response.Write "<p style='color:#c62828;font-weight:bold'>Nessuna query disponibile: l'include della pagina non elenca tabelle ne' query.</p>" & vbCrLf
    Response.Write "</body></html>" & vbCrLf
    Response.End
End If

'------------------------------------------------------------------------------
' 4) Funzioni di utilita'
'------------------------------------------------------------------------------
Function Fmt(v)
    If IsNull(v) Then
        Fmt = "&nbsp;"
    ElseIf Trim(TestoValore(v)) = "" Then
        Fmt = "&nbsp;"
    Else
        Fmt = Server.HTMLEncode(TestoValore(v))
    End If
End Function

Function Num(v)
    If IsNull(v) Then
        Num = "&nbsp;"
    ElseIf IsNumeric(v) And VarType(v) <> vbString Then
        Num = Server.HTMLEncode(NumeroDueDecimali(v))
    Else
        Num = Server.HTMLEncode(v & "")
    End If
End Function

Function SqlStr(s)
    SqlStr = Replace(s & "", "'", "''")
End Function

Function IIf2(c, a, b)
    If c Then IIf2 = a Else IIf2 = b
End Function

Function Dat(v)
    If IsNull(v) Then
        Dat = "&nbsp;"
    ElseIf VarType(v) <> vbDate Then
        Dat = Fmt(v)
    ElseIf CDbl(v) < 1 And CDbl(v) >= 0 Then
        Dat = Right("0" & Hour(v), 2) & ":" & Right("0" & Minute(v), 2)
    ElseIf CDbl(v) = Int(CDbl(v)) Then
        Dat = Right("0" & Day(v), 2) & "/" & Right("0" & Month(v), 2) & "/" & Year(v)
    Else
        Dat = Server.HTMLEncode(TestoValore(v))
    End If
End Function

' Testo di un attributo o di un valore dentro una pagina
Function H(v)
    H = Server.HTMLEncode(v & "")
End Function

' Il valore come lo legge l'utente: date gg/mm/aaaa [hh:mm:ss], numeri con la virgola,
' qualunque siano le impostazioni internazionali del server
Function TestoValore(ByVal v)
    Dim s
    Select Case VarType(v)
        Case vbNull, vbEmpty
            TestoValore = ""
        Case vbDate
            s = Right("0" & Day(v), 2) & "/" & Right("0" & Month(v), 2) & "/" & Year(v)
            If Hour(v) <> 0 Or Minute(v) <> 0 Or Second(v) <> 0 Then
                s = s & " " & Right("0" & Hour(v), 2) & ":" & Right("0" & Minute(v), 2) & ":" & Right("0" & Second(v), 2)
            End If
            TestoValore = s
        Case vbInteger, vbLong, vbSingle, vbDouble, vbCurrency, 14, 17
            s = CStr(v)
            If Mid(CStr(0.5), 2, 1) = "." Then s = Replace(s, ".", ",")
            TestoValore = s
        Case vbBoolean
            TestoValore = IIf2(v, "1", "0")
        Case Else
            TestoValore = v & ""
    End Select
End Function

' Un numero con due decimali e la virgola, senza separatore delle migliaia
Function NumeroDueDecimali(ByVal v)
    Dim s, segno, intera, dec
    s = CStr(Round(CDbl(v) * 100))
    segno = ""
    If Left(s, 1) = "-" Then
        segno = "-"
        s = Mid(s, 2)
    End If
    If InStr(s, "E") > 0 Or InStr(s, "e") > 0 Then
        NumeroDueDecimali = TestoValore(v)
        Exit Function
    End If
    s = Right("00" & s, IIf2(Len(s) < 3, 3, Len(s)))
    intera = Left(s, Len(s) - 2)
    dec = Right(s, 2)
    NumeroDueDecimali = segno & intera & "," & dec
End Function

' Numero scritto con la virgola o il punto decimale ("1234,5", "-3"): il Double, Empty se non lo e'
Function NumeroDaTesto(ByVal testo)
    Dim re, trovati, m, cifre, decimali, valore
    NumeroDaTesto = Empty
    Set re = New RegExp
    re.Pattern = "^([+-]?)(\d*)([,.](\d+))?$"
    Set trovati = re.Execute(Trim(testo & ""))
    If trovati.Count <> 1 Then Exit Function
    Set m = trovati(0)
    cifre = m.SubMatches(1) & ""
    decimali = m.SubMatches(3) & ""
    If cifre = "" And decimali = "" Then Exit Function
    If Len(cifre) + Len(decimali) > 28 Then Exit Function
    valore = CDbl("0" & cifre & decimali) / (10 ^ Len(decimali))
    If m.SubMatches(0) = "-" Then valore = -valore
    NumeroDaTesto = valore
End Function

' Data scritta gg/mm/aaaa, con ora hh:mm o hh:mm:ss facoltativa: la Date, Empty se non e' una data
Function DataDaTesto(ByVal testo)
    Dim re, trovati, m, g, mm, a, hh, nn, ss, d
    DataDaTesto = Empty
    Set re = New RegExp
    re.Pattern = "^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})( +(\d{1,2})[:.](\d{2})([:.](\d{2}))?)?$"
    Set trovati = re.Execute(Trim(testo & ""))
    If trovati.Count <> 1 Then Exit Function
    Set m = trovati(0)
    g = CInt(m.SubMatches(0))
    mm = CInt(m.SubMatches(1))
    a = CInt(m.SubMatches(2))
    hh = 0
    nn = 0
    ss = 0
    If m.SubMatches(3) & "" <> "" Then
        hh = CInt(m.SubMatches(4))
        nn = CInt(m.SubMatches(5))
        If m.SubMatches(7) & "" <> "" Then ss = CInt(m.SubMatches(7))
    End If
    If a < 100 Or mm < 1 Or mm > 12 Or g < 1 Or g > 31 Or hh > 23 Or nn > 59 Or ss > 59 Then Exit Function
    d = DateSerial(a, mm, g)
    If Day(d) <> g Or Month(d) <> mm Then Exit Function
    DataDaTesto = d + TimeSerial(hh, nn, ss)
End Function

' Chiave di una riga come viaggia nel modulo: "NULL", le cifre di un intero, altrimenti
' "t" e il testo in esadecimale (quattro cifre per carattere), cosi' una virgola o un
' apice dentro una chiave di testo non confondono l'elenco
Function CodChiave(ByVal v)
    Dim s, i
    If IsNull(v) Then
        CodChiave = "NULL"
        Exit Function
    End If
    Select Case VarType(v)
        Case vbInteger, vbLong, vbByte, 17
            CodChiave = CStr(v)
            Exit Function
    End Select
    s = TestoValore(v)
    CodChiave = "t"
    For i = 1 To Len(s)
        CodChiave = CodChiave & Right("000" & Hex(AscW(Mid(s, i, 1)) And &HFFFF&), 4)
    Next
End Function

' Il contrario di CodChiave: Null, il numero o il testo; Empty se il testo non e' una chiave
Function DecChiave(ByVal k)
    Dim i, s, re
    DecChiave = Empty
    If k = "NULL" Then
        DecChiave = Null
        Exit Function
    End If
    Set re = New RegExp
    If Left(k, 1) = "t" Then
        re.Pattern = "^t([0-9A-F]{4})*$"
        If Not re.Test(k) Then Exit Function
        s = ""
        For i = 2 To Len(k) Step 4
            s = s & ChrW(CLng("&H" & Mid(k, i, 4)))
        Next
        DecChiave = s
        Exit Function
    End If
    re.Pattern = "^-?\d{1,10}$"
    If Not re.Test(k) Then Exit Function
    DecChiave = CDbl(k)
    If DecChiave >= -2147483648 And DecChiave <= 2147483647 Then DecChiave = CLng(k)
End Function

' Codice della sessione per i moduli che cambiano dati (contro le richieste da altri siti)
Function TokenSessione()
    Dim g, s, i
    If Session("Token") & "" = "" Then
        s = ""
        On Error Resume Next
        Set g = Server.CreateObject("Scriptlet.TypeLib")
        If Err.Number = 0 Then s = g.Guid & ""
        Err.Clear
        On Error GoTo 0
        s = Replace(Replace(Replace(Mid(s, 2, 36), "-", ""), "{", ""), "}", "")
        If Len(s) <> 32 Then
            Randomize
            s = ""
            For i = 1 To 32
                s = s & Hex(Int(Rnd * 16))
            Next
        End If
        Session("Token") = s
    End If
    TokenSessione = Session("Token") & ""
End Function

' Riferimento di un errore: il dettaglio va nel registro del sito (App_Data), all'utente solo il riferimento
Function RegistraErrore(ByVal contesto, ByVal descrizione)
    Dim adesso, rif, fsoLog, cartella, f
    adesso = Now
    Randomize
    rif = Year(adesso) & Right("0" & Month(adesso), 2) & Right("0" & Day(adesso), 2) & "-" & _
          Right("0" & Hour(adesso), 2) & Right("0" & Minute(adesso), 2) & Right("0" & Second(adesso), 2) & "-" & _
          Right("000" & Int(Rnd * 10000), 4)
    RegistraErrore = rif
    On Error Resume Next
    Set fsoLog = Server.CreateObject("Scripting.FileSystemObject")
    cartella = Server.MapPath("App_Data")
    If fsoLog.FolderExists(cartella) Then
        Set f = fsoLog.OpenTextFile(cartella & "\Errori.log", 8, True, -1)
        f.WriteLine rif & vbTab & PAGINA & vbTab & contesto & vbTab & Replace(Replace(descrizione & "", vbCr, " "), vbLf, " ")
        f.Close
    End If
    Err.Clear
End Function

'------------------------------------------------------------------------------
' 5) Lettura parametri del form
'------------------------------------------------------------------------------
qry = Trim(Request.Form("qry"))
If qry = "" Then qry = Session("QryScelta") & ""
If qry = "" Or Not IsNumeric(qry) Then qry = 1
If CDbl(qry) < 1 Or CDbl(qry) > NUM_QUERY Or CDbl(qry) <> Int(CDbl(qry)) Then qry = 1
qry = CLng(qry)
Session("QryScelta") = qry

nominativo = Trim(Request.Form("selNominativo"))
nav = Request.Form("nav")
pg = Trim(Request.Form("pg"))
If pg = "" Or Not IsNumeric(pg) Then pg = 1
If CDbl(pg) < 1 Or CDbl(pg) > 2147483647 Then pg = 1
pg = CLng(Int(CDbl(pg)))

' Righe per pagina e larghezza della griglia
pageSize = PAGE_SIZE_DEFAULT
If Trim(Request.Form("righe")) <> "" And IsNumeric(Trim(Request.Form("righe"))) Then
    If CDbl(Request.Form("righe")) < PAGE_SIZE_MIN Then
        pageSize = PAGE_SIZE_MIN
    ElseIf CDbl(Request.Form("righe")) > PAGE_SIZE_MAX Then
        pageSize = PAGE_SIZE_MAX
    Else
        pageSize = CLng(Int(CDbl(Request.Form("righe"))))
        If pageSize < PAGE_SIZE_MIN Then pageSize = PAGE_SIZE_MIN
    End If
End If
gridPerc = 100
If Trim(Request.Form("gridperc")) <> "" And IsNumeric(Trim(Request.Form("gridperc"))) Then
    gridPerc = CDbl(Request.Form("gridperc"))
    If gridPerc < 10 Or gridPerc > 100 Then gridPerc = 100
End If
gridW = 0
If Trim(Request.Form("gridw")) <> "" And IsNumeric(Trim(Request.Form("gridw"))) Then
    gridW = CDbl(Request.Form("gridw"))
    If gridW < 0 Or gridW > 20000 Then gridW = 0
    gridW = CLng(gridW)
End If

'------------------------------------------------------------------------------
' 6) Query scelta
'------------------------------------------------------------------------------
Function PosizioneTabella(ByVal nome)
    Dim t
    PosizioneTabella = -1
    For t = 0 To UBound(tabsQ)
        If tabsQ(t) = nome Then
            PosizioneTabella = t
            Exit Function
        End If
    Next
End Function

voci = Split(qCampi(qry), ";")
nCol = UBound(voci) + 1
ReDim fTab(nCol), fCampo(nCol), fTipo(nCol), fLung(nCol), fPk(nCol), fTabIdx(nCol), fHdr(nCol)
aggreg = False
sGroup = ""
Dim j, t, k, p, voce
For j = 0 To nCol - 1
    voce = Trim(voci(j))
    If InStr(voce, "(") > 0 Or InStr(voce, ".") = 0 Then
        fTab(j) = ""
        fCampo(j) = voce
        fTipo(j) = "X"
        fLung(j) = 0
        fPk(j) = False
        If InStr(voce, "(") > 0 Then aggreg = True
    Else
        p = InStr(voce, ".")
        fTab(j) = Replace(Replace(Left(voce, p - 1), "[", ""), "]", "")
        fCampo(j) = Replace(Replace(Mid(voce, p + 1), "[", ""), "]", "")
        fTipo(j) = TipoCampo(fTab(j), fCampo(j))
        fLung(j) = LungCampo(fTab(j), fCampo(j))
        fPk(j) = IsPk(fTab(j), fCampo(j))
        If PosizioneTabella(fTab(j)) < 0 Then
            ReDim Preserve tabsQ(UBound(tabsQ) + 1)
            tabsQ(UBound(tabsQ)) = fTab(j)
        End If
        If sGroup <> "" Then sGroup = sGroup & ", "
        sGroup = sGroup & voce
    End If
Next

' Chiavi: restano solo le tabelle con una chiave primaria nel catalogo
Dim tabsChiave
tabsChiave = Array()
noPk = False
For t = 0 To UBound(tabsQ)
    If PkTabella(tabsQ(t)) <> "" Then
        ReDim Preserve tabsChiave(UBound(tabsChiave) + 1)
        tabsChiave(UBound(tabsChiave)) = tabsQ(t)
    Else
        noPk = True
    End If
Next
tabsQ = tabsChiave
nTab = UBound(tabsQ) + 1
For j = 0 To nCol - 1
    fTabIdx(j) = -1
    If fTab(j) <> "" Then fTabIdx(j) = PosizioneTabella(fTab(j))
Next

' Intestazioni: il nome del campo, con l'etichetta della tabella quando un'altra tabella
' della query ha un campo con lo stesso nome
For j = 0 To nCol - 1
    fHdr(j) = fCampo(j)
    If fTab(j) <> "" Then
        For k = 0 To nCol - 1
            If k <> j And fTab(k) <> "" Then
                If LCase(fCampo(k)) = LCase(fCampo(j)) And fTab(k) <> fTab(j) Then
                    fHdr(j) = fCampo(j) & " (" & EtichettaTabella(fTab(j)) & ")"
                End If
            End If
        Next
    End If
Next

' Sola lettura
Dim haModif
haModif = False
On Error Resume Next
Dim provaModif
provaModif = qModif(qry)
If Err.Number = 0 Then haModif = True
Err.Clear
On Error GoTo 0
If haModif Then
    solaLettura = Not CBool(qModif(qry))
Else
    solaLettura = (nTab > 1)
End If
If aggreg Then
    solaLettura = True
    nTab = 0
End If
If noPk Then solaLettura = True

' SQL
Function NomeSql(ByVal tabella, ByVal campo)
    NomeSql = "[" & Replace(tabella, "]", "]]") & "].[" & Replace(campo, "]", "]]") & "]"
End Function

' Un campo "Tabella.Campo" di una tabella del catalogo tra parentesi quadre (nomi con spazi o
' parole riservate); un'espressione resta com'e'
Function VoceSql(ByVal voce)
    Dim pp, tb, cp
    voce = Trim(voce)
    VoceSql = voce
    pp = InStr(voce, ".")
    If pp = 0 Or InStr(voce, "(") > 0 Then Exit Function
    tb = Replace(Replace(Left(voce, pp - 1), "[", ""), "]", "")
    cp = Replace(Replace(Mid(voce, pp + 1), "[", ""), "]", "")
    If dElenco.Exists(tb) Then VoceSql = NomeSql(tb, cp)
End Function

' Un ORDER BY con i suoi campi tra parentesi quadre
Function OrdineSql(ByVal ordine)
    Dim parti, i, pz, verso
    parti = Split(ordine, ",")
    For i = 0 To UBound(parti)
        pz = Trim(parti(i))
        verso = ""
        If UCase(Right(pz, 5)) = " DESC" Then
            verso = " DESC"
            pz = Trim(Left(pz, Len(pz) - 5))
        ElseIf UCase(Right(pz, 4)) = " ASC" Then
            verso = " ASC"
            pz = Trim(Left(pz, Len(pz) - 4))
        End If
        parti(i) = VoceSql(pz) & verso
    Next
    OrdineSql = Join(parti, ", ")
End Function

' La clausola FROM: una tabella sola del catalogo tra parentesi quadre, un JOIN com'e'
Function FromSql(ByVal da)
    FromSql = da
    If dElenco.Exists(Trim(da)) Then FromSql = "[" & Replace(Trim(da), "]", "]]") & "]"
End Function

Dim vociSql, gruppoSql, filtroSql, daSql
vociSql = voci
gruppoSql = ""
For j = 0 To nCol - 1
    vociSql(j) = VoceSql(voci(j))
    If fTab(j) <> "" Then
        If gruppoSql <> "" Then gruppoSql = gruppoSql & ", "
        gruppoSql = gruppoSql & vociSql(j)
    End If
Next
daSql = FromSql(qFrom(qry))
sqlBase = "SELECT " & Join(vociSql, ", ")
For t = 0 To nTab - 1
    sqlBase = sqlBase & ", " & NomeSql(tabsQ(t), PkTabella(tabsQ(t))) & " AS KeyA" & t
Next
sqlBase = sqlBase & " FROM " & daSql & " "
sqlGrp = ""
If aggreg And sGroup <> "" Then sqlGrp = "GROUP BY " & gruppoSql & " "
sqlOrd = ""
If qOrder(qry) <> "" Then sqlOrd = "ORDER BY " & OrdineSql(qOrder(qry))
sqlIniziale = sqlBase & sqlGrp & sqlOrd & ";"
campoFiltro = qFiltro(qry)
If campoFiltro <> "" Then
    filtroSql = VoceSql(campoFiltro)
    sqlRicerca = sqlBase & "WHERE " & filtroSql & " = ? " & sqlGrp & sqlOrd & ";"
    sqlLista = "SELECT DISTINCT " & filtroSql & " AS Valore FROM " & daSql & " WHERE " & filtroSql & _
               " IS NOT NULL ORDER BY " & filtroSql & ";"
Else
    sqlRicerca = sqlIniziale
    sqlLista = ""
End If

' Tipo ADO e valore di un parametro per un campo della query ("Tabella.Campo"), dal testo mostrato
Function LetteraCampo(ByVal voceCampo)
    Dim pp, tb, cp
    LetteraCampo = "T"
    pp = InStr(voceCampo, ".")
    If pp = 0 Or InStr(voceCampo, "(") > 0 Then Exit Function
    tb = Replace(Replace(Left(voceCampo, pp - 1), "[", ""), "]", "")
    cp = Replace(Replace(Mid(voceCampo, pp + 1), "[", ""), "]", "")
    LetteraCampo = TipoCampo(tb, cp)
End Function

Function ParametroFiltro(cmd, ByVal valore)
    Dim lettera, v
    lettera = LetteraCampo(campoFiltro)
    Select Case lettera
        Case "L"
            v = NumeroDaTesto(valore)
            If IsEmpty(v) Then v = Null
            cmd.Parameters.Append cmd.CreateParameter("filtro", 5, adParamInput, 8, v)
        Case "D"
            v = NumeroDaTesto(valore)
            If IsEmpty(v) Then v = Null
            cmd.Parameters.Append cmd.CreateParameter("filtro", 5, adParamInput, 8, v)
        Case "DT"
            v = DataDaTesto(valore)
            If IsEmpty(v) Then v = Null
            cmd.Parameters.Append cmd.CreateParameter("filtro", 7, adParamInput, 8, v)
        Case "B"
            cmd.Parameters.Append cmd.CreateParameter("filtro", 11, adParamInput, 2, (valore = "1" Or LCase(valore) = "vero"))
        Case Else
            cmd.Parameters.Append cmd.CreateParameter("filtro", 202, adParamInput, IIf2(Len(valore) > 0, Len(valore), 1), valore)
    End Select
End Function

'------------------------------------------------------------------------------
' 7) Apertura del database
'------------------------------------------------------------------------------
Set conn = Server.CreateObject("ADODB.Connection")
On Error Resume Next
conn.Open strConn
If Err.Number <> 0 Then
    Dim rifConn
    rifConn = RegistraErrore("apertura del database", Err.Description & " (" & strConn & ")")
    Err.Clear
    On Error GoTo 0
    Response.Write "<p style='color:red'>Errore apertura database: il database non e' raggiungibile (riferimento " & H(rifConn) & ").</p>"
    Response.End
End If
On Error GoTo 0

'------------------------------------------------------------------------------
' 7b) MODIFICA DEL RECORD
'------------------------------------------------------------------------------
' Ultimo valore inviato come "c" + j (una casella di spunta manda "0" e poi "1")
Function PostEd(ByVal jj)
    Dim v
    v = Trim(Request.Form("c" & jj) & "")
    If fTipo(jj) = "B" Then
        ' "0" oppure "0, 1": vale l'ultimo
        If Right(v, 1) = "1" Then PostEd = "1" Else PostEd = "0"
    Else
        PostEd = v
    End If
End Function

Function NumEd(ByVal s)
    Dim v
    v = NumeroDaTesto(s)
    If IsEmpty(v) Then NumEd = s Else NumEd = v
End Function

Function TestoEd(ByVal v)
    If IsNull(v) Then
        TestoEd = ""
    ElseIf VarType(v) = vbBoolean Then
        TestoEd = IIf2(v, "1", "0")
    Else
        TestoEd = TestoValore(v)
    End If
End Function

' Aggiunge a cmd il parametro di una colonna; un valore che non e' del tipo del campo
' lascia un messaggio in errEd e nessun valore
Sub ParamEd(cmd, ByVal nome, ByVal tipo, ByVal dimens, ByVal raw, ByVal hdr)
    Dim v
    Select Case tipo
        Case "L"
            If raw = "" Then
                v = Null
            Else
                v = NumeroDaTesto(raw)
                If IsEmpty(v) Then
                    v = Null
                    If errEd = "" Then errEd = "Valore non valido nel campo " & hdr & ": " & raw
                ElseIf v <> Int(v) Or v < -2147483648 Or v > 2147483647 Then
                    v = Null
                    If errEd = "" Then errEd = "Valore non valido nel campo " & hdr & ": " & raw
                Else
                    v = CLng(v)
                End If
            End If
            cmd.Parameters.Append cmd.CreateParameter(nome, 3, adParamInput, 4, v)
        Case "D"
            If raw = "" Then
                v = Null
            Else
                v = NumeroDaTesto(raw)
                If IsEmpty(v) Then
                    v = Null
                    If errEd = "" Then errEd = "Valore non valido nel campo " & hdr & ": " & raw
                End If
            End If
            cmd.Parameters.Append cmd.CreateParameter(nome, 5, adParamInput, 8, v)
        Case "B"
            cmd.Parameters.Append cmd.CreateParameter(nome, 11, adParamInput, 2, (raw = "1"))
        Case "DT"
            If raw = "" Then
                v = Null
            Else
                v = DataDaTesto(raw)
                If IsEmpty(v) Then
                    v = Null
                    If errEd = "" Then errEd = "Data non valida nel campo " & hdr & ": " & raw
                End If
            End If
            cmd.Parameters.Append cmd.CreateParameter(nome, 7, adParamInput, 8, v)
        Case "M"
            cmd.Parameters.Append cmd.CreateParameter(nome, 203, adParamInput, IIf2(Len(raw) > 0, Len(raw), 1), raw)
        Case Else
            If dimens > 0 Then raw = Left(raw, dimens)
            cmd.Parameters.Append cmd.CreateParameter(nome, 202, adParamInput, IIf2(Len(raw) > 0, Len(raw), 1), raw)
    End Select
End Sub

' Il parametro della chiave di una tabella, del tipo del suo campo
Sub ParamChiave(cmd, ByVal nome, ByVal tt)
    Dim v, lettera
    v = keyVal(tt)
    lettera = TipoCampo(tabsQ(tt), PkTabella(tabsQ(tt)))
    If VarType(v) = vbString Then
        Select Case lettera
            Case "L", "D"
                v = NumeroDaTesto(v)
                If IsEmpty(v) Then v = Null
            Case "DT"
                v = DataDaTesto(v)
                If IsEmpty(v) Then v = Null
        End Select
    End If
    Select Case lettera
        Case "L"
            cmd.Parameters.Append cmd.CreateParameter(nome, 3, adParamInput, 4, v)
        Case "D"
            cmd.Parameters.Append cmd.CreateParameter(nome, 5, adParamInput, 8, v)
        Case "DT"
            cmd.Parameters.Append cmd.CreateParameter(nome, 7, adParamInput, 8, v)
        Case Else
            cmd.Parameters.Append cmd.CreateParameter(nome, 202, adParamInput, IIf2(Len(v & "") > 0, Len(v & ""), 1), v & "")
    End Select
End Sub

' Condizione sulle chiavi del record aperto: i valori vanno come parametri di cmd
Function CondChiavi(cmd)
    Dim tt, s
    s = ""
    For tt = 0 To nTab - 1
        If s <> "" Then s = s & " AND "
        If IsNull(keyVal(tt)) Then
            s = s & NomeSql(tabsQ(tt), PkTabella(tabsQ(tt))) & " IS NULL"
        Else
            s = s & NomeSql(tabsQ(tt), PkTabella(tabsQ(tt))) & " = ?"
            ParamChiave cmd, "k" & tt, tt
        End If
    Next
    CondChiavi = s
End Function

' Salva le modifiche: un UPDATE per ogni tabella della query, in un'unica transazione
Sub SalvaRecordEd()
    Dim cmds, setList, jj, tt, ok, descr, righe, inTrans
    ReDim cmds(nTab - 1)
    ReDim setList(nTab - 1)
    For tt = 0 To nTab - 1
        Set cmds(tt) = Server.CreateObject("ADODB.Command")
        Set cmds(tt).ActiveConnection = conn
        cmds(tt).CommandType = adCmdText
        setList(tt) = ""
    Next
    For jj = 0 To nCol - 1
        If fTabIdx(jj) >= 0 Then
            If fPk(jj) And LCase(fCampo(jj)) = LCase(PkTabella(fTab(jj))) Then
                vEd(jj) = keyTesto(fTabIdx(jj))
            Else
                vEd(jj) = PostEd(jj)
                ParamEd cmds(fTabIdx(jj)), "p" & jj, fTipo(jj), fLung(jj), vEd(jj), fHdr(jj)
                If setList(fTabIdx(jj)) <> "" Then setList(fTabIdx(jj)) = setList(fTabIdx(jj)) & ", "
                setList(fTabIdx(jj)) = setList(fTabIdx(jj)) & "[" & Replace(fCampo(jj), "]", "]]") & "] = ?"
            End If
        Else
            vEd(jj) = PostEd(jj)
        End If
    Next
    If errEd <> "" Then Exit Sub
    For tt = 0 To nTab - 1
        cmds(tt).CommandText = "UPDATE [" & Replace(tabsQ(tt), "]", "]]") & "] SET " & setList(tt) & _
                               " WHERE [" & Replace(PkTabella(tabsQ(tt)), "]", "]]") & "] = ?"
        ParamChiave cmds(tt), "pk" & tt, tt
    Next
    ok = True
    inTrans = False
    On Error Resume Next
    conn.BeginTrans
    If Err.Number <> 0 Then
        ok = False
        descr = Err.Description
    Else
        inTrans = True
    End If
    For tt = 0 To nTab - 1
        ' una tabella di cui la query mostra solo la chiave non ha nulla da cambiare
        If ok And setList(tt) <> "" Then
            righe = 0
            cmds(tt).Execute righe
            If Err.Number <> 0 Then
                ok = False
                descr = Err.Description
            ElseIf righe = 0 Then
                ok = False
                descr = "il record di " & tabsQ(tt) & " non esiste piu'."
            End If
        End If
    Next
    Err.Clear
    If ok Then
        conn.CommitTrans
        If Err.Number <> 0 Then
            ok = False
            descr = Err.Description
            Err.Clear
        End If
    End If
    If ok Then
        msgEd = "Modifiche salvate."
    Else
        errEd = "Errore in salvataggio: " & descr
        If inTrans Then conn.RollbackTrans
        Err.Clear
    End If
    On Error GoTo 0
End Sub

Sub CaricaRecordEd()
    Dim cmd, rsE, jj, cond, descr
    Set cmd = Server.CreateObject("ADODB.Command")
    Set cmd.ActiveConnection = conn
    cmd.CommandType = adCmdText
    cond = CondChiavi(cmd)
    cmd.CommandText = sqlBase & "WHERE " & cond & ";"
    On Error Resume Next
    Set rsE = cmd.Execute
    If Err.Number <> 0 Then
        descr = Err.Description
        Err.Clear
        On Error GoTo 0
        errEd = "Errore apertura record (riferimento " & RegistraErrore("apertura record", descr & " [" & cmd.CommandText & "]") & ")."
        modoEdit = False
        Exit Sub
    End If
    On Error GoTo 0
    If rsE.EOF Then
        If errEd = "" Then errEd = "Record non trovato."
        modoEdit = False
        rsE.Close
        Exit Sub
    End If
    ' Dopo un salvataggio non riuscito restano i valori scritti dall'utente
    If errEd = "" Or azione <> "salva" Then
        For jj = 0 To nCol - 1
            vEd(jj) = TestoEd(rsE.Fields(jj).Value)
        Next
    End If
    rsE.Close
End Sub

azione = LCase(Trim(Request.Form("azione")))
chiavi = Split(Trim(Request.Form("chiavi")), ",")
ReDim vEd(nCol)
For j = 0 To nCol - 1
    vEd(j) = ""
Next
If (azione = "edit" Or azione = "salva") And nTab > 0 And UBound(chiavi) + 1 = nTab Then
    modoEdit = True
    ReDim keyVal(nTab), keyTesto(nTab)
    For t = 0 To nTab - 1
        keyVal(t) = DecChiave(Trim(chiavi(t)))
        If IsEmpty(keyVal(t)) Then modoEdit = False
        keyTesto(t) = TestoValore(keyVal(t))
    Next
    If modoEdit Then
        If azione = "salva" And Not solaLettura Then
            If Request.Form("token") & "" = "" Or Request.Form("token") & "" <> Session("Token") & "" Then
                errEd = "Richiesta non valida o scaduta: nessuna modifica eseguita. Ricaricare la pagina e riprovare."
                For j = 0 To nCol - 1
                    vEd(j) = PostEd(j)
                Next
            Else
                SalvaRecordEd
            End If
        End If
        CaricaRecordEd
    End If
End If

' Ordina valoriFiltro(0 .. nValori - 1) come testo, senza distinguere maiuscole e minuscole.
' Per fusione (n log n confronti): un campo con migliaia di valori diversi resta veloce.
Sub OrdinaValoriFiltro()
    Dim tmp, larg, inizio, meta, fine, i, j, k, sinistra
    If nValori < 2 Then Exit Sub
    tmp = valoriFiltro
    larg = 1
    Do While larg < nValori
        inizio = 0
        Do While inizio < nValori
            meta = inizio + larg
            If meta > nValori Then meta = nValori
            fine = inizio + 2 * larg
            If fine > nValori Then fine = nValori
            i = inizio
            j = meta
            For k = inizio To fine - 1
                sinistra = False
                If i < meta Then
                    If j >= fine Then
                        sinistra = True
                    ElseIf StrComp(valoriFiltro(i), valoriFiltro(j), vbTextCompare) <= 0 Then
                        sinistra = True
                    End If
                End If
                If sinistra Then
                    tmp(k) = valoriFiltro(i)
                    i = i + 1
                Else
                    tmp(k) = valoriFiltro(j)
                    j = j + 1
                End If
            Next
            inizio = fine
        Loop
        For k = 0 To nValori - 1
            valoriFiltro(k) = tmp(k)
        Next
        larg = larg * 2
    Loop
End Sub

'------------------------------------------------------------------------------
' 8) Valori distinti del campo filtro
'------------------------------------------------------------------------------
Set dictVal = Server.CreateObject("Scripting.Dictionary")
If sqlLista <> "" Then
    Set rsL = Server.CreateObject("ADODB.Recordset")
    On Error Resume Next
    rsL.Open sqlLista, conn, adOpenStatic, adLockReadOnly
    If Err.Number <> 0 Then
        erroreGriglia = "Errore nella lettura dei valori del filtro (riferimento " & RegistraErrore("valori del filtro", Err.Description & " [" & sqlLista & "]") & ")."
        Err.Clear
    Else
        On Error GoTo 0
        Dim testoValoreFiltro
        Do While Not rsL.EOF
            If Not IsNull(rsL.Fields(0).Value) Then
                testoValoreFiltro = TestoValore(rsL.Fields(0).Value)
                If Trim(testoValoreFiltro) <> "" And Not dictVal.Exists(testoValoreFiltro) Then
                    dictVal.Add testoValoreFiltro, True
                    ReDim Preserve valoriFiltro(nValori)
                    valoriFiltro(nValori) = testoValoreFiltro
                    nValori = nValori + 1
                End If
            End If
            rsL.MoveNext
        Loop
        rsL.Close
    End If
    On Error GoTo 0
    ' ordinati come testo, senza distinguere maiuscole e minuscole
    OrdinaValoriFiltro
End If

'------------------------------------------------------------------------------
' 9) Recordset della griglia
'------------------------------------------------------------------------------
Dim cmdG, grigliaAperta
grigliaAperta = False
Set cmdG = Server.CreateObject("ADODB.Command")
Set cmdG.ActiveConnection = conn
cmdG.CommandType = adCmdText
If nominativo <> "" And campoFiltro <> "" Then
    cmdG.CommandText = sqlRicerca
    ParametroFiltro cmdG, nominativo
Else
    cmdG.CommandText = sqlIniziale
End If
Set rs = Server.CreateObject("ADODB.Recordset")
rs.CursorLocation = adUseClient
On Error Resume Next
rs.Open cmdG, , adOpenStatic, adLockReadOnly
If Err.Number <> 0 Then
    erroreGriglia = "La query non puo' essere eseguita (riferimento " & RegistraErrore("griglia", Err.Description & " [" & cmdG.CommandText & "]") & ")."
    Err.Clear
Else
    grigliaAperta = True
End If
On Error GoTo 0
totPagine = 1
totRecord = 0
If grigliaAperta Then
    rs.PageSize = pageSize
    totRecord = rs.RecordCount
    If totRecord > 0 Then totPagine = rs.PageCount
    If totPagine < 1 Then totPagine = 1
End If

'------------------------------------------------------------------------------
' 10) Navigazione
'------------------------------------------------------------------------------
Select Case nav
    Case "first"
        pg = 1
    Case "prev"
        pg = pg - 1
    Case "next"
        pg = pg + 1
    Case "last"
        pg = totPagine
End Select
If pg < 1 Then pg = 1
If pg > totPagine Then pg = totPagine
If grigliaAperta Then
    If Not rs.EOF Then rs.AbsolutePage = pg
End If

'------------------------------------------------------------------------------
' 11) Pulsanti di pagina (al massimo MAX_BUTTONS)
'------------------------------------------------------------------------------
startBtn = pg - 4 + 1
If startBtn < 1 Then startBtn = 1
endBtn = startBtn + 7
If endBtn > totPagine Then
    endBtn = totPagine
    startBtn = endBtn - 7
    If startBtn < 1 Then startBtn = 1
End If

Sub ScriviPulsanti()
    Dim i
    If startBtn > 1 Then Response.Write "<button type='button' onclick='goPage(1)'>1 ...</button>"
    For i = startBtn To endBtn
        If i = pg Then
            Response.Write "<button type='button' class='cur' onclick='goPage(" & i & ")'>" & i & "</button>"
        Else
            Response.Write "<button type='button' onclick='goPage(" & i & ")'>" & i & "</button>"
        End If
    Next
    If endBtn < totPagine Then Response.Write "<button type='button' onclick='goPage(" & totPagine & ")'>... " & totPagine & "</button>"
End Sub

' La cella di un valore di espressione, secondo il tipo del valore
Function CellaEspressione(ByVal v)
    Select Case VarType(v)
        Case vbNull, vbEmpty
            CellaEspressione = "<td>&nbsp;</td>"
        Case vbBoolean
            CellaEspressione = "<td>" & IIf2(v, "Vero", "Falso") & "</td>"
        Case vbDate
            CellaEspressione = "<td>" & Dat(v) & "</td>"
        Case vbInteger, vbLong, vbByte, 20
            CellaEspressione = "<td class='n'>" & Fmt(v) & "</td>"
        Case vbString
            CellaEspressione = "<td>" & Fmt(v) & "</td>"
        Case Else
            CellaEspressione = "<td class='n'>" & Num(v) & "</td>"
    End Select
End Function

Function Cella(ByVal jj, ByVal v)
    Select Case fTipo(jj)
        Case "D"
            Cella = "<td class='n'>" & Num(v) & "</td>"
        Case "L"
            Cella = "<td class='n'>" & Fmt(v) & "</td>"
        Case "DT"
            Cella = "<td>" & Dat(v) & "</td>"
        Case "M"
            If IsNull(v) Then Cella = "<td>&nbsp;</td>" Else Cella = "<td>" & Fmt(Left(v & "", 60)) & "</td>"
        Case "B"
            If IsNull(v) Then
                Cella = "<td>&nbsp;</td>"
            Else
                Cella = "<td>" & IIf2(CBool(v), "Vero", "Falso") & "</td>"
            End If
        Case "X"
            Cella = CellaEspressione(v)
        Case Else
            Cella = "<td>" & Fmt(v) & "</td>"
    End Select
End Function

Function ChiaviRiga()
    Dim tt, s
    s = ""
    For tt = 0 To nTab - 1
        If tt > 0 Then s = s & ","
        s = s & CodChiave(rs.Fields(nCol + tt).Value)
    Next
    ChiaviRiga = s
End Function

Function ChiaviAperte()
    Dim tt, s
    s = ""
    If modoEdit Then
        For tt = 0 To nTab - 1
            If tt > 0 Then s = s & ","
            s = s & CodChiave(keyVal(tt))
        Next
    End If
    ChiaviAperte = s
End Function

Dim etichettaFiltro
etichettaFiltro = ""
If campoFiltro <> "" Then
    etichettaFiltro = campoFiltro
    If InStr(etichettaFiltro, ".") > 0 Then etichettaFiltro = Mid(etichettaFiltro, InStr(etichettaFiltro, ".") + 1)
    etichettaFiltro = Replace(Replace(etichettaFiltro, "[", ""), "]", "")
End If
%>
<!DOCTYPE html>
<html lang="it">
<head>
<meta charset="utf-8">
<title>FORM GENERICO</title>
<style>
body { margin: 0; padding: 10px; font-family: "Segoe UI", Arial, sans-serif; }
#sfondo { position: fixed; top: 0; left: 0; width: 100%; height: 100%; z-index: -1; object-fit: cover; }
h1 { color: #fff; background: #1a3a6e; border-radius: 6px; padding: 6px 12px; text-align: center; text-shadow: 2px 2px 4px #000; }
.btn { display: inline-block; color: #fff; font-weight: bold; font-size: 14px; border-radius: 4px; padding: 7px 18px; text-decoration: none; border: none; cursor: pointer; }
.btn-home { background: #1565c0; }
.btn-logout { background: #c62828; }
.Spazio { margin-left: 100px; }
.box { background: rgba(255,255,255,0.88); padding: 10px; border-radius: 6px; margin-top: 8px; }
.grid-box { display: table; width: 100%; padding: 20px; margin: 8px auto 0 auto; box-sizing: border-box; }
#selNominativo { width: 400px; font-weight: bold; font-size: 16px; }
#selQry { width: 380px; font-weight: bold; font-size: 16px; }
table.grid { border-collapse: collapse; width: 100%; font-size: 12px; background: #fff; }
table.grid th { background: #37474f; color: #fff; padding: 4px; }
.btn-apri { background: #1a4a90; color: #fff; border: none; border-radius: 4px; padding: 2px 10px; cursor: pointer; }
.btn-apri:focus { outline: 3px solid #f0a000; outline-offset: 1px; }
table.grid td { border: 1px solid #ddd; padding: 3px 4px; }
table.grid tr:nth-child(even) td { background: #eef3f7; }
table.grid td.n { text-align: right; }
.pager { text-align: center; margin: 6px 0; }
.pager button { min-width: 34px; background: #fff; border: 1px solid #999; margin: 1px; padding: 3px 6px; cursor: pointer; }
.pager button.cur { background: #fb8c00; color: #fff; font-weight: bold; }
.grid-width-label { font-weight: bold; font-size: 12px; }
.grid-width-input { width: 48px; text-align: center; }
.grid-refresh { background: #e3f2fd; }
</style>
<script>
function goPage(n) {
    document.getElementById('nav').value = '';
    document.getElementById('pg').value = n;
    document.getElementById('frmMain').submit();
}
function cambiaGruppo() {
    document.getElementById('nav').value = '';
    document.getElementById('pg').value = 1;
    document.getElementById('frmMain').submit();
}
function cambiaRighe() {
    var box = document.getElementById('txtRighe');
    var n = parseInt(String(box.value).trim(), 10);
    if (isNaN(n) || n < 1 || n > 500) {
        alert('Inserire un numero di righe compreso tra 1 e 500.');
        box.focus();
        return;
    }
    box.value = n;
    document.getElementById('nav').value = '';
    document.getElementById('pg').value = 1;
    document.getElementById('frmMain').submit();
}
var ultimaPercentuale = null;
function refreshGridWidth(silenzioso) {
    var box = document.getElementById('txtGridWidth');
    var grid = document.querySelector('table.grid');
    var gbox = document.querySelector('.grid-box');
    if (!box || !grid || !gbox) return;
    var perc = parseFloat(String(box.value).replace(',', '.'));
    if (isNaN(perc) || perc < 10 || perc > 100) {
        alert('Inserire una percentuale compresa tra 10 e 100.');
        box.focus();
        return;
    }
    var stile = window.getComputedStyle(document.body);
    var disponibile = document.body.clientWidth - parseFloat(stile.paddingLeft) - parseFloat(stile.paddingRight) - 40;
    var voluta = Math.floor(disponibile * perc / 100);
    var vecchiaGriglia = grid.style.width, vecchioBox = gbox.style.width;
    grid.style.width = '1px';
    gbox.style.width = '1px';
    var minima = grid.offsetWidth;
    if (voluta < minima) {
        grid.style.width = vecchiaGriglia;
        gbox.style.width = vecchioBox;
        var precedente = (ultimaPercentuale === null) ? 100 : ultimaPercentuale;
        box.value = precedente;
        document.getElementById('gridperc').value = precedente;
        if (!silenzioso)
            alert("La griglia non puo' essere ridotta al " + perc + "%: larghezza minima " + minima + " px.");
        return;
    }
    ultimaPercentuale = perc;
    grid.style.width = voluta + 'px';
    gbox.style.width = (voluta + 40) + 'px';
    document.getElementById('gridperc').value = perc;
    document.getElementById('gridw').value = gbox.offsetWidth;
}
function cambiaQuery() {
    var sel = document.getElementById('selNominativo');
    if (sel && sel.options.length > 0) sel.selectedIndex = 0;
    document.getElementById('nav').value = '';
    document.getElementById('pg').value = 1;
    document.getElementById('frmMain').submit();
}
</script>
</head>
<body>
<img id="sfondo" src="Picture/Rettangolo.jpg" alt="">
<h1><%= H(qTitolo(qry)) %></h1>
<div class="Spazio"><a class="btn btn-home" href="javascript:history.back()">Home</a> <a class="btn btn-logout" href="<%= H(PAGINA) %>?logout=1">Logout</a></div>
<hr>
<form id="frmMain" name="frmMain" method="post" action="<%= H(PAGINA) %>">
<input type="hidden" id="nav" name="nav" value="">
<input type="hidden" id="pg" name="pg" value="<%= pg %>">
<input type="hidden" id="azione" name="azione" value="">
<input type="hidden" id="gridperc" name="gridperc" value="<%= H(gridPerc) %>">
<input type="hidden" id="gridw" name="gridw" value="<%= gridW %>">
<input type="hidden" id="chiavi" name="chiavi" value="<%= H(ChiaviAperte()) %>">
<input type="hidden" name="token" value="<%= H(TokenSessione()) %>">
<script>
function apriRecord(k) {
    document.getElementById('azione').value = 'edit';
    document.getElementById('chiavi').value = k;
    document.getElementById('frmMain').submit();
}
function salvaRecord() {
    document.getElementById('azione').value = 'salva';
    document.getElementById('frmMain').submit();
}
function tornaGriglia() {
    document.getElementById('azione').value = 'griglia';
    document.getElementById('frmMain').submit();
}
document.getElementById('frmMain').addEventListener('keydown', function (e) {
    if ((e.key === 'Enter' || e.keyCode === 13) && e.target && e.target.tagName === 'INPUT') {
        e.preventDefault();
        if (e.target.id === 'txtRighe') cambiaRighe();
    }
});
</script>
<%
If erroreGriglia <> "" Then
    Response.Write "<div class='box' style='color:#c62828;font-weight:bold;'>" & H(erroreGriglia) & "</div>"
End If
If errEd <> "" And Not modoEdit Then
    Response.Write "<div class='box' style='color:#c62828;font-weight:bold;'>" & H(errEd) & "</div>"
End If
If Not modoEdit Then
%>
<div class="box">
<b>Query:</b> <select id="selQry" name="qry" onchange="cambiaQuery()">
<%
    Dim iq
    For iq = 1 To NUM_QUERY
        Response.Write "<option value='" & iq & "'" & IIf2(iq = qry, " selected", "") & ">" & H(qTitolo(iq)) & "</option>"
    Next
%>
</select>
<%
    If campoFiltro <> "" Then
        Response.Write " <b>" & H(etichettaFiltro) & ":</b> <select id='selNominativo' name='selNominativo' onchange='cambiaGruppo()'>"
        Response.Write "<option value=''>-- Tutti --</option>"
        Dim iv
        For iv = 0 To nValori - 1
            Response.Write "<option value=""" & H(valoriFiltro(iv)) & """" & IIf2(valoriFiltro(iv) = nominativo, " selected", "") & ">" & H(valoriFiltro(iv)) & "</option>"
        Next
        Response.Write "</select>"
    End If
%>
Record: <b><%= totRecord %></b> &mdash; Pagina <b><%= pg %></b> di <b><%= totPagine %></b>
</div>
<div class="pager">
<% ScriviPulsanti %>
<span>Righe per pagina:</span> <input type="text" id="txtRighe" name="righe" value="<%= pageSize %>" maxlength="3" size="3" title="Da 1 a 500 righe per pagina">
<button type="button" onclick="cambiaRighe()">Righe da visualizzare</button>
<span class="grid-width-label">Larghezza griglia:</span> <input type="text" id="txtGridWidth" class="grid-width-input" value="<%= H(gridPerc) %>" maxlength="3" title="Percentuale della larghezza della griglia">%
<button type="button" class="grid-refresh" onclick="refreshGridWidth()">Refresh</button>
</div>
<div class="box grid-box">
<table class="grid">
<tr><% For j = 0 To nCol - 1 %><th><%= H(fHdr(j)) %></th><% Next %><% If nTab > 0 Then %><th>Apri</th><% End If %></tr>
<%
    Dim riga, chiaveRiga
    If Not grigliaAperta Then
        Response.Write "<tr><td colspan='" & nCol & "' style='text-align:center'>Nessun record trovato.</td></tr>"
    ElseIf rs.EOF Then
        Response.Write "<tr><td colspan='" & nCol & "' style='text-align:center'>Nessun record trovato.</td></tr>"
    Else
        riga = 0
        Do While Not rs.EOF And riga < pageSize
            If nTab > 0 Then
                chiaveRiga = H(ChiaviRiga())
                Response.Write "<tr ondblclick=""apriRecord('" & chiaveRiga & "');"" style=""cursor:pointer"" title=""Doppio click per aprire il record"">"
            Else
                Response.Write "<tr>"
            End If
            For j = 0 To nCol - 1
                Response.Write Cella(j, rs.Fields(j).Value)
            Next
            ' The row's own button: reached with Tab, opened with Enter or Space.
            If nTab > 0 Then Response.Write "<td class=""apri-riga""><button type=""button"" class=""btn-apri"" onclick=""apriRecord('" & chiaveRiga & "');"">Apri</button></td>"
            Response.Write "</tr>" & vbCrLf
            riga = riga + 1
            rs.MoveNext
        Loop
    End If
%>
</table>
<div class="pager"><% ScriviPulsanti %></div>
</div>
<%
Else
    Dim titoloRec, tt2, prevTab, chiuso
    titoloRec = ""
    For tt2 = 0 To nTab - 1
        If tt2 > 0 Then titoloRec = titoloRec & " / "
        titoloRec = titoloRec & EtichettaTabella(tabsQ(tt2)) & " " & PkTabella(tabsQ(tt2)) & " " & keyTesto(tt2)
    Next
%>
<style>
.ed4 { display: grid; grid-template-columns: repeat(4, 1fr); gap: 10px 16px; }
@media (max-width: 900px) { .ed4 { grid-template-columns: repeat(2, 1fr); } }
.campo { display: flex; flex-direction: column; }
.span2 { grid-column: span 2; }
.campo label { font-size: 12px; font-weight: bold; color: #37474f; }
.campo input, .campo textarea { border: 1px solid #999; border-radius: 4px; padding: 3px; }
.campo input.num { text-align: right; }
.campo input[readonly], .campo textarea[readonly] { background: #eceff1; color: #555; }
.edtit { grid-column: 1 / -1; background: #37474f; color: #fff; font-weight: bold; padding: 4px 8px; }
.edbtn { text-align: center; margin-top: 16px; }
.msg-ok { color: #1b5e20; font-weight: bold; }
.msg-err { color: #c62828; font-weight: bold; }
</style>
<div class="box grid-box" id="boxEdit">
<h2><%= IIf2(solaLettura, "Visualizza", "Modifica") %> record &mdash; <%= H(qTitolo(qry)) %> (<%= H(titoloRec) %>)</h2>
<% If msgEd <> "" Then %><div class="msg-ok"><%= H(msgEd) %></div><% End If %>
<% If errEd <> "" Then %><div class="msg-err"><%= H(errEd) %></div><% End If %>
<div class="ed4">
<%
    prevTab = Chr(0)
    Dim sola, attr
    sola = IIf2(solaLettura, " readonly", "")
    For j = 0 To nCol - 1
        If fTab(j) <> prevTab Then
            prevTab = fTab(j)
            If fTab(j) <> "" Then
                Response.Write "<div class='edtit'>Tabella " & H(fTab(j)) & " (" & H(EtichettaTabella(fTab(j))) & ")"
                If fTabIdx(j) < nTab - 1 And Not solaLettura Then Response.Write " &mdash; le modifiche valgono per tutte le righe collegate a questo record"
                Response.Write "</div>"
            End If
        End If
        If fTabIdx(j) >= 0 And fPk(j) And LCase(fCampo(j)) = LCase(PkTabella(fTab(j))) Then
            Response.Write "<div class='campo'><label>" & H(fHdr(j)) & " (chiave)</label><input type='text' class='num' value=""" & H(vEd(j)) & """ readonly></div>"
        ElseIf fTipo(j) = "B" Then
            Response.Write "<div class='campo'><label>" & H(fHdr(j)) & "</label><span><input type='hidden' name='c" & j & "' value='0'>"
            Response.Write "<input type='checkbox' id='c" & j & "' name='c" & j & "' value='1'" & IIf2(vEd(j) = "1", " checked", "") & IIf2(solaLettura, " disabled", "")
            Response.Write " onclick=""document.getElementById('lbB" & j & "').innerHTML = this.checked ? 'Vero' : 'Falso';"">"
            Response.Write " <b id='lbB" & j & "'>" & IIf2(vEd(j) = "1", "Vero", "Falso") & "</b></span></div>"
        ElseIf fTipo(j) = "M" Then
            Response.Write "<div class='campo span2'><label>" & H(fHdr(j)) & "</label><textarea id='c" & j & "' name='c" & j & "' rows='3'" & sola & ">" & H(vEd(j)) & "</textarea></div>"
        Else
            attr = ""
            If fTipo(j) = "T" And fLung(j) > 0 Then attr = attr & " maxlength='" & fLung(j) & "'"
            If fTipo(j) = "L" Or fTipo(j) = "D" Then attr = attr & " class='num'"
            If fTipo(j) = "DT" Then attr = attr & " placeholder='gg/mm/aaaa'"
            Response.Write "<div class='campo'><label>" & H(fHdr(j)) & "</label><input type='text' id='c" & j & "' name='c" & j & "' value=""" & H(vEd(j)) & """" & attr & sola & "></div>"
        End If
    Next
%>
</div>
<div class="edbtn">
<% If Not solaLettura Then %><button type="button" class="btn" style="background:#2e7d32" onclick="salvaRecord()">Salva modifiche</button><% End If %>
<button type="button" class="btn btn-home" onclick="tornaGriglia()">Torna alla griglia</button>
</div>
</div>
<input type="hidden" name="righe" value="<%= pageSize %>">
<input type="hidden" name="qry" value="<%= qry %>">
<input type="hidden" name="selNominativo" value="<%= H(nominativo) %>">
<%
End If
%>
</form>
<script>
window.addEventListener('load', function () {
    var boxEdit = document.getElementById('boxEdit');
    var gw = document.getElementById('gridw');
    if (boxEdit) {
        var w = parseInt(gw.value, 10);
        if (w > 0) boxEdit.style.width = w + 'px';
    } else {
        if (parseFloat(document.getElementById('gridperc').value) < 100) refreshGridWidth(true);
        var gbox = document.querySelector('.grid-box');
        if (gbox) gw.value = gbox.offsetWidth;
    }
});
</script>
<br><br>
<div style="text-align:center;font-weight:bold;"> Procedura creata il 23/11/2026 con Zolvent</div>
<br>
</body>
</html>
<%
'------------------------------------------------------------------------------
' 12) Chiusura e rilascio degli oggetti ADO
'------------------------------------------------------------------------------
If grigliaAperta Then rs.Close
Set rs = Nothing
conn.Close
Set conn = Nothing
Set dictVal = Nothing
%>
