<%@ Language="VBScript" CodePage=65001 %>
<!--#include file="FilInc/AutoInclude⟪suffisso⟫.inc"-->
<!--#include file="Include/Common.inc"-->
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
' 1) LOGOUT e accesso
'------------------------------------------------------------------------------
' Accanto a un sito (Login.asp) vale il suo accesso; da sola la pagina chiede utente e
' password con le stesse regole e gli stessi utenti del sito (Include/Common.inc, App_Data).
Dim PAGINA, conSito, msgAccesso, utenteAccesso
PAGINA = Request.ServerVariables("SCRIPT_NAME")
conSito = Server.CreateObject("Scripting.FileSystemObject").FileExists(Server.MapPath("Login.asp"))
If Request.QueryString("logout") = "1" Then
    If conSito Then Call DoLogout()
    Session.Abandon
    Response.AddHeader "Set-Cookie", COOKIE_ACCESSO & "=; expires=Thu, 01 Jan 1970 00:00:00 GMT; HttpOnly; SameSite=Lax"
    Response.Redirect PAGINA
    Response.End
End If
If Not UtenteAutenticato() Then
    If conSito Then
        Response.Redirect "Login.asp"
        Response.End
    End If
    msgAccesso = ""
    utenteAccesso = ""
    If UCase(Request.ServerVariables("REQUEST_METHOD") & "") = "POST" And Request.Form("accesso") = "1" Then
        utenteAccesso = Trim(Request.Form("utente") & "")
        If TokenMancante() Then
            msgAccesso = MSG_TOKEN
        ElseIf utenteAccesso = "" Or Trim(Request.Form("password") & "") = "" Then
            msgAccesso = "Inserire utente e password."
        ElseIf AttesaAccesso(utenteAccesso) > 0 Then
            msgAccesso = "Troppi tentativi non riusciti per questo nome: riprovare fra " & AttesaAccesso(utenteAccesso) & " secondi."
        ElseIf ValidateUser(utenteAccesso, Trim(Request.Form("password") & "")) Then
            Call AzzeraTentativi(utenteAccesso)
            Call AvviaSessioneUtente(utenteAccesso)
            Response.Redirect PAGINA
            Response.End
        Else
            Call RegistraTentativoErrato(utenteAccesso)
            msgAccesso = "Utente o password non validi."
        End If
    End If
%>
<!DOCTYPE html>
<html lang="it">
<head><meta charset="utf-8"><title>Accesso - <%= HtmlEncode(APP_NAME) %></title>
<style>
body { margin: 0; font-family: "Segoe UI", Arial, sans-serif; background: #37474f url("Picture/Rettangolo.jpg") center / cover fixed; }
.accesso { background: #fff; width: 340px; margin: 80px auto; padding: 24px 30px; border-radius: 10px; }
.accesso h1 { color: #1e4e8c; margin-top: 0; }
.accesso label { display: block; font-weight: bold; margin-top: 12px; }
.accesso input[type=text], .accesso input[type=password] { width: 100%; box-sizing: border-box; padding: 8px; }
.accesso button { margin-top: 16px; width: 100%; padding: 10px; background: #1e4e8c; color: #fff; font-weight: bold; border: none; border-radius: 6px; }
.errore { color: #b00020; font-weight: bold; }
</style></head>
<body>
<div class="accesso">
<h1>Accesso</h1>
<% If msgAccesso <> "" Then %><p class="errore"><%= HtmlEncode(msgAccesso) %></p><% End If %>
<form method="post" action="<%= HtmlEncode(PAGINA) %>" autocomplete="off">
<%= CampoToken() %>
<input type="hidden" name="accesso" value="1">
<label for="utente">Utente</label><input type="text" id="utente" name="utente" value="<%= HtmlEncode(utenteAccesso) %>" maxlength="50" required autofocus>
<label for="password">Password</label><input type="password" id="password" name="password" maxlength="50" required>
<button type="submit">Accedi</button>
</form>
</div>
</body>
</html>
<%
    Response.End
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
    Dim t
    If IsNull(v) Then
        Fmt = "&nbsp;"
        Exit Function
    End If
    t = TestoCella(v)
    If Trim(t) = "" Then
        Fmt = "&nbsp;"
    Else
        Fmt = Server.HTMLEncode(t)
    End If
End Function

' Il separatore decimale del server, letto una volta
Dim puntoDecimale
puntoDecimale = (Mid(CStr(0.5), 2, 1) = ".")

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
        Dat = Server.HTMLEncode(TestoCella(v))
    End If
End Function

' Testo di un attributo o di un valore dentro una pagina
Function H(v)
    H = Server.HTMLEncode(v & "")
End Function

' Il valore come lo legge l'utente: date gg/mm/aaaa [hh:mm:ss], numeri con la virgola,
' qualunque siano le impostazioni internazionali del server
Function TestoCella(ByVal v)
    Dim s
    Select Case VarType(v)
        Case vbNull, vbEmpty
            TestoCella = ""
        Case vbDate
            s = Right("0" & Day(v), 2) & "/" & Right("0" & Month(v), 2) & "/" & Year(v)
            If Hour(v) <> 0 Or Minute(v) <> 0 Or Second(v) <> 0 Then
                s = s & " " & Right("0" & Hour(v), 2) & ":" & Right("0" & Minute(v), 2) & ":" & Right("0" & Second(v), 2)
            End If
            TestoCella = s
        Case vbInteger, vbLong, vbSingle, vbDouble, vbCurrency, 14, 17
            s = CStr(v)
            If puntoDecimale Then s = Replace(s, ".", ",")
            TestoCella = s
        Case vbBoolean
            TestoCella = IIf2(v, "1", "0")
        Case Else
            TestoCella = v & ""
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
        NumeroDueDecimali = TestoCella(v)
        Exit Function
    End If
    s = Right("00" & s, IIf2(Len(s) < 3, 3, Len(s)))
    intera = Left(s, Len(s) - 2)
    dec = Right(s, 2)
    NumeroDueDecimali = segno & intera & "," & dec
End Function

' Numero scritto con la virgola o il punto decimale ("1234,5", "-3"): il Double, Empty se non lo e'
Function NumeroScritto(ByVal testo)
    Dim re, trovati, m, cifre, decimali, valore
    NumeroScritto = Empty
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
    NumeroScritto = valore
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
    s = TestoCella(v)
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
' La griglia esegue il testo della query stessa (WHERE, GROUP BY, HAVING, TOP, DISTINCT e
' ORDER BY compresi): quello salvato nell'include (qSql), oppure, per una tabella o un
' include che non lo porta, il testo ricostruito da qCampi, qFrom e qOrder con ogni nome
' tra parentesi quadre. Il testo si legge qui: parole chiave, virgole e parentesi contano
' solo fuori da 'testi', "testi", [nomi] e #date#.

Function NomeSql(ByVal tabella, ByVal campo)
    NomeSql = "[" & Replace(tabella, "]", "]]") & "].[" & Replace(campo, "]", "]]") & "]"
End Function

' Un nome senza le parentesi quadre
Function SenzaQuadre(ByVal nome)
    nome = Trim(nome)
    If Left(nome, 1) = "[" And Right(nome, 1) = "]" And Len(nome) >= 2 Then nome = Mid(nome, 2, Len(nome) - 2)
    SenzaQuadre = nome
End Function

' Un campo "Tabella.Campo" di una tabella del catalogo tra parentesi quadre; un'espressione resta com'e'
Function VoceSql(ByVal voce)
    Dim pp, tb, cp
    voce = Trim(voce)
    VoceSql = voce
    pp = InStr(voce, ".")
    If pp = 0 Or InStr(voce, "(") > 0 Then Exit Function
    tb = Replace(Replace(Left(voce, pp - 1), "[", ""), "]", "")
    cp = Replace(Replace(Mid(voce, pp + 1), "[", ""), "]", "")
    If dElenco.Exists(tb) Then
        If cp = "*" Then VoceSql = "[" & Replace(tb, "]", "]]") & "].*" Else VoceSql = NomeSql(tb, cp)
    End If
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

' Il testo della query n
Function TestoQuery(ByVal n)
    Dim testo, parti, i
    testo = ""
    On Error Resume Next
    testo = qSql(n) & ""
    Err.Clear
    On Error GoTo 0
    If Trim(testo) <> "" Then
        TestoQuery = testo
        Exit Function
    End If
    parti = Split(qCampi(n), ";")
    For i = 0 To UBound(parti)
        parti(i) = VoceSql(parti(i))
    Next
    testo = "SELECT " & Join(parti, ", ") & " FROM " & FromSql(qFrom(n))
    If Trim(qOrder(n)) <> "" Then testo = testo & " ORDER BY " & OrdineSql(qOrder(n))
    TestoQuery = testo
End Function

' Il testo con ogni carattere dentro 'testi', "testi", [nomi] e #date# cambiato in "_" e
' a capo e tabulazioni in spazi; con dentroParentesi anche quanto sta tra parentesi.
' Stessa lunghezza del testo: le posizioni valgono per entrambi.
Function Maschera(ByVal s, ByVal dentroParentesi)
    Dim i, n, c, chiude, k, q, livello, pezzi, nascondi
    n = Len(s)
    ReDim pezzi(n)
    livello = 0
    i = 1
    Do While i <= n
        c = Mid(s, i, 1)
        chiude = ""
        Select Case c
            Case "'", """", "#"
                chiude = c
            Case "["
                chiude = "]"
        End Select
        nascondi = (livello > 0 And dentroParentesi)
        If chiude <> "" Then
            k = i + 1
            Do While k <= n
                If Mid(s, k, 1) = chiude Then
                    If (chiude = "'" Or chiude = """") And Mid(s, k + 1, 1) = chiude Then
                        k = k + 2
                    Else
                        Exit Do
                    End If
                Else
                    k = k + 1
                End If
            Loop
            If k > n + 1 Then k = n + 1
            pezzi(i) = IIf2(nascondi, "_", c)
            For q = i + 1 To k - 1
                pezzi(q) = "_"
            Next
            If k <= n Then pezzi(k) = IIf2(nascondi, "_", chiude)
            i = k + 1
        Else
            If c = vbCr Or c = vbLf Or c = vbTab Then c = " "
            If c = ")" Then livello = livello - 1
            If livello > 0 And dentroParentesi Then pezzi(i) = "_" Else pezzi(i) = c
            If c = "(" Then livello = livello + 1
            i = i + 1
        End If
    Loop
    Maschera = Join(pezzi, "")
End Function

' Vero per un carattere che puo' stare in un nome senza parentesi quadre
Function CarNome(ByVal c, ByVal ancheCifre)
    Dim a
    CarNome = False
    If c = "" Then Exit Function
    a = AscW(c)
    If a > 127 Or c = "_" Or (a >= 65 And a <= 90) Or (a >= 97 And a <= 122) Then CarNome = True
    If ancheCifre And a >= 48 And a <= 57 Then CarNome = True
End Function

' Posizione (da 1) della prima parola chiave del modello (espressione regolare) da "da" in poi; 0 se manca
Function TrovaParola(ByVal maschera, ByVal modello, ByVal da)
    Dim re, m
    TrovaParola = 0
    If da > Len(maschera) Then Exit Function
    Set re = New RegExp
    re.IgnoreCase = True
    re.Global = False
    re.Pattern = "(^|[\s\(\)])(" & modello & ")(?=[\s\(\[]|$)"
    Set m = re.Execute(Mid(maschera, da))
    If m.Count > 0 Then TrovaParola = da + m(0).FirstIndex + Len(m(0).SubMatches(0))
End Function

' Le parti del testo separate dalle virgole di primo livello (la maschera e' senza parentesi)
Function PartiVirgola(ByVal testo, ByVal maschera)
    Dim parti, n, inizio, p
    parti = Array()
    n = 0
    inizio = 1
    Do
        p = InStr(inizio, maschera, ",")
        ReDim Preserve parti(n)
        If p = 0 Then
            parti(n) = Mid(testo, inizio)
            Exit Do
        End If
        parti(n) = Mid(testo, inizio, p - inizio)
        n = n + 1
        inizio = p + 1
    Loop
    PartiVirgola = parti
End Function

' Tabella e campo di una voce "Tabella.Campo" ([Tabella].[Campo], nomi con spazi tra quadre)
Function RiferimentoCampo(ByVal voce, ByRef tabella, ByRef campo)
    Dim re, m
    RiferimentoCampo = False
    Set re = New RegExp
    re.Pattern = "^(\[[^\]]+\]|[^\s\.\[\]\(\)!,'""#&+*/<>=-]+)\.(\[[^\]]+\]|[^\s\.\[\]\(\)!,'""#&+*/<>=-]+)$"
    Set m = re.Execute(Trim(voce))
    If m.Count = 0 Then Exit Function
    tabella = SenzaQuadre(m(0).SubMatches(0))
    campo = SenzaQuadre(m(0).SubMatches(1))
    RiferimentoCampo = True
End Function

' Tipo di un parametro dichiarato: "L" intero, "D" numero, "DT" data, "B" si'/no, "T" testo, "" non dichiarato
Function TipoParametro(ByVal dichiarato)
    Dim w
    w = UCase(Trim(dichiarato))
    If InStr(w, "(") > 0 Then w = Trim(Left(w, InStr(w, "(") - 1))
    If InStr(w, " ") > 0 Then w = Left(w, InStr(w, " ") - 1)
    Select Case w
        Case "": TipoParametro = ""
        Case "BYTE", "SHORT", "INTEGER", "INTEGER1", "INTEGER2", "INTEGER4", "LONG", "SMALLINT", "INT", "TINYINT", "COUNTER", "AUTOINCREMENT": TipoParametro = "L"
        Case "SINGLE", "DOUBLE", "CURRENCY", "MONEY", "DECIMAL", "NUMERIC", "FLOAT", "FLOAT4", "FLOAT8", "IEEESINGLE", "IEEEDOUBLE", "REAL", "NUMBER", "VALUE", "BIGINT": TipoParametro = "D"
        Case "DATETIME", "DATE", "TIME", "TIMESTAMP": TipoParametro = "DT"
        Case "BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN": TipoParametro = "B"
        Case Else: TipoParametro = "T"
    End Select
End Function

Dim sqlTesta, sqlVoci, sqlResto, sqlDa, distinto, raggruppa, aggregato, modelloIgnoto
Dim ordExpr, ordVerso, nOrd, ordinaFuori, parNomi, parTipi, nPar
Dim vociExpr, vociAlias, nVoci

' Legge il testo della query: parametri, testa (SELECT e predicati), voci, FROM fino alla fine, ordinamento
Sub LeggiTestoQuery(ByVal testo)
    Dim re, m, msk, sup, p, q, dich, pezzi, i, k, dNomi, dTipi, nDich, fuori, c, n, inizio, catena, nome, conPunto, tipo
    ' il ";" finale e gli spazi non contano
    Do While Len(testo) > 0
        c = Right(testo, 1)
        If c = ";" Or c = " " Or c = vbCr Or c = vbLf Or c = vbTab Then testo = Left(testo, Len(testo) - 1) Else Exit Do
    Loop
    nPar = 0
    parNomi = Array()
    parTipi = Array()
    ' PARAMETERS [nome] Tipo, ...;
    nDich = 0
    dNomi = Array()
    dTipi = Array()
    sup = Maschera(testo, True)
    Set re = New RegExp
    re.IgnoreCase = True
    re.Pattern = "^\s*PARAMETERS\s"
    If re.Test(sup) Then
        p = InStr(sup, ";")
        If p = 0 Then p = Len(testo) + 1
        q = InStr(UCase(sup), "PARAMETERS") + 10
        dich = Mid(testo, q, p - q)
        testo = Mid(testo, p + 1)
        pezzi = PartiVirgola(dich, Maschera(dich, True))
        For i = 0 To UBound(pezzi)
            dich = Trim(Replace(Replace(Replace(pezzi(i), vbCr, " "), vbLf, " "), vbTab, " "))
            If dich <> "" Then
                ' nome (anche con spazi o tra quadre) e tipo, l'ultima parola con la sua lunghezza
                re.Pattern = "^(.*?)\s+([A-Za-z][A-Za-z0-9]*)(\s*\(\s*\d+\s*\))?$"
                Set m = re.Execute(dich)
                If m.Count > 0 Then
                    nome = m(0).SubMatches(0)
                    tipo = m(0).SubMatches(1)
                Else
                    nome = dich
                    tipo = ""
                End If
                nome = Replace(Replace(Trim(nome), "[", ""), "]", "")
                ReDim Preserve dNomi(nDich)
                ReDim Preserve dTipi(nDich)
                dNomi(nDich) = nome
                dTipi(nDich) = TipoParametro(tipo)
                nDich = nDich + 1
            End If
        Next
    End If
    ' I riferimenti ai parametri (dichiarati, o [Forms]![...]) diventano "?", nell'ordine del testo
    msk = Maschera(testo, False)
    If nDich > 0 Or InStr(msk, "!") > 0 Then
        fuori = ""
        n = Len(testo)
        i = 1
        Do While i <= n
            c = Mid(msk, i, 1)
            If c = "'" Or c = """" Or c = "#" Then
                k = i + 1
                Do While k < n And Mid(msk, k, 1) = "_"
                    k = k + 1
                Loop
                fuori = fuori & Mid(testo, i, k - i + 1)
                i = k + 1
            ElseIf c = "[" Or CarNome(c, False) Then
                ' una catena di nomi unita da "!" o "."
                inizio = i
                catena = ""
                conPunto = False
                Do
                    If Mid(msk, i, 1) = "[" Then
                        k = InStr(i, msk, "]")
                        If k = 0 Then k = n
                        catena = catena & Mid(testo, i + 1, k - i - 1)
                        i = k + 1
                    Else
                        Do While i <= n
                            c = Mid(msk, i, 1)
                            If Not CarNome(c, True) Then Exit Do
                            catena = catena & c
                            i = i + 1
                        Loop
                    End If
                    c = Mid(msk, i, 1)
                    If (c = "!" Or c = ".") And i < n Then
                        If c = "." Then conPunto = True
                        If Mid(msk, i + 1, 1) = "[" Or CarNome(Mid(msk, i + 1, 1), False) Then
                            catena = catena & c
                            i = i + 1
                        Else
                            Exit Do
                        End If
                    Else
                        Exit Do
                    End If
                Loop
                tipo = Empty
                If Not conPunto Then
                    For k = 0 To nDich - 1
                        If StrComp(dNomi(k), catena, vbTextCompare) = 0 Then tipo = dTipi(k)
                    Next
                    If IsEmpty(tipo) And InStr(catena, "!") > 0 Then tipo = ""
                End If
                If inizio > 1 Then
                    If Mid(msk, inizio - 1, 1) = "." Then tipo = Empty
                End If
                If IsEmpty(tipo) Then
                    fuori = fuori & Mid(testo, inizio, i - inizio)
                Else
                    fuori = fuori & "?"
                    ReDim Preserve parNomi(nPar)
                    ReDim Preserve parTipi(nPar)
                    parNomi(nPar) = catena
                    parTipi(nPar) = tipo
                    nPar = nPar + 1
                End If
            Else
                fuori = fuori & Mid(testo, i, 1)
                i = i + 1
            End If
        Loop
        testo = fuori
    End If

    ' SELECT, i predicati, le voci, il FROM fino alla fine
    sup = Maschera(testo, True)
    distinto = False
    raggruppa = False
    aggregato = False
    modelloIgnoto = False
    p = TrovaParola(sup, "SELECT", 1)
    If p = 0 Then p = 1 Else p = p + 6
    re.Pattern = "^\s*(DISTINCTROW|DISTINCT|ALL|TOP\s+\d+(\s+PERCENT)?)(?=\s)"
    Do
        Set m = re.Execute(Mid(sup, p))
        If m.Count = 0 Then Exit Do
        If UCase(m(0).SubMatches(0)) = "DISTINCT" Then distinto = True
        p = p + m(0).Length
    Loop
    q = TrovaParola(sup, "FROM", p)
    If q = 0 Then q = Len(testo) + 1
    sqlTesta = Left(testo, p - 1)
    sqlVoci = Mid(testo, p, q - p)
    sqlResto = " " & Mid(testo, q)
    If TrovaParola(sup, "GROUP\s+BY|HAVING", q) > 0 Then raggruppa = True
    ' la clausola FROM fino a WHERE, GROUP BY, HAVING o ORDER BY
    k = Len(testo) + 1
    For Each nome In Array("WHERE", "GROUP\s+BY", "HAVING", "ORDER\s+BY")
        i = TrovaParola(sup, nome, q)
        If i > 0 And i < k Then k = i
    Next
    sqlDa = Mid(testo, q + 4, k - q - 4)
    ' ORDER BY
    nOrd = 0
    ordExpr = Array()
    ordVerso = Array()
    ordinaFuori = False
    p = TrovaParola(sup, "ORDER\s+BY", q)
    If p > 0 Then
        re.Pattern = "^ORDER\s+BY\s"
        Set m = re.Execute(Mid(sup, p))
        If m.Count > 0 Then
            p = p + m(0).Length
            pezzi = PartiVirgola(Mid(testo, p), Mid(sup, p))
            For i = 0 To UBound(pezzi)
                dich = Trim(Replace(Replace(Replace(pezzi(i), vbCr, " "), vbLf, " "), vbTab, " "))
                tipo = ""
                If UCase(Right(dich, 5)) = " DESC" Then
                    tipo = " DESC"
                    dich = Trim(Left(dich, Len(dich) - 5))
                ElseIf UCase(Right(dich, 4)) = " ASC" Then
                    dich = Trim(Left(dich, Len(dich) - 4))
                End If
                If dich <> "" Then
                    ReDim Preserve ordExpr(nOrd)
                    ReDim Preserve ordVerso(nOrd)
                    ordExpr(nOrd) = dich
                    ordVerso(nOrd) = tipo
                    nOrd = nOrd + 1
                End If
            Next
            ordinaFuori = (nOrd > 0)
        End If
    End If
    ' Le voci, ciascuna con il suo alias
    pezzi = PartiVirgola(sqlVoci, Mid(sup, Len(sqlTesta) + 1, Len(sqlVoci)))
    nVoci = UBound(pezzi) + 1
    ReDim vociExpr(nVoci), vociAlias(nVoci)
    re.Pattern = "\sAS\s"
    re.Global = True
    For i = 0 To nVoci - 1
        dich = Trim(pezzi(i))
        msk = Maschera(dich, True)
        vociAlias(i) = ""
        Set m = re.Execute(msk)
        If m.Count > 0 Then
            k = m(m.Count - 1).FirstIndex + 1
            vociAlias(i) = SenzaQuadre(Mid(dich, k + m(m.Count - 1).Length))
            dich = Trim(Left(dich, k - 1))
        End If
        vociExpr(i) = dich
    Next
    re.Global = False
    re.Pattern = "(^|[^A-Za-z0-9_])(SUM|AVG|COUNT|MIN|MAX|FIRST|LAST|STDEV|STDEVP|VAR|VARP)\s*\("
    For i = 0 To nVoci - 1
        If re.Test(Maschera(vociExpr(i), False)) Then aggregato = True
    Next
    ' Senza ORDER BY il filtro e' sul primo campo (l'ordine resta quello della query)
    If nOrd = 0 And nVoci > 0 Then
        If vociExpr(0) <> "*" And Right(vociExpr(0), 2) <> ".*" Then
            ReDim ordExpr(0), ordVerso(0)
            ordExpr(0) = vociExpr(0)
            ordVerso(0) = ""
            nOrd = 1
        End If
    End If
    ' Un ordinamento con un parametro non fa da filtro
    For i = 0 To nOrd - 1
        If InStr(Maschera(ordExpr(i), False), "?") > 0 Then nOrd = 0
    Next
End Sub

' Quanto LeggiTestoQuery ricava dal testo non dipende dalla richiesta: resta nell'Application
' ("ZxLettura<query>"), un elenco separato da ChrW(1) che comincia con il testo letto; un
' testo diverso (sito rigenerato) si legge di nuovo. Un testo con ChrW(1) non si conserva.
Dim sepLettura
sepLettura = ChrW(1)

Sub MettiElenco(ByRef voci, ByVal a)
    Dim i
    voci.Add CStr(UBound(a) + 1)
    For i = 0 To UBound(a)
        voci.Add a(i) & ""
    Next
End Sub

Sub SalvaLettura(ByVal testo)
    Dim voci, v, w
    If InStr(testo, sepLettura) > 0 Then Exit Sub
    Set voci = CreateObject("Scripting.Dictionary")
    For Each v In Array(testo, sqlTesta, sqlVoci, sqlResto, sqlDa, IIf2(distinto, "1", "0"), IIf2(raggruppa, "1", "0"), _
                        IIf2(aggregato, "1", "0"), IIf2(modelloIgnoto, "1", "0"), nOrd, IIf2(ordinaFuori, "1", "0"), nPar, nVoci)
        voci.Add voci.Count, v & ""
    Next
    For Each v In Array(ordExpr, ordVerso, parNomi, parTipi, vociExpr, vociAlias)
        voci.Add voci.Count, CStr(UBound(v) + 1)
        For Each w In v
            voci.Add voci.Count, w & ""
        Next
    Next
    Application.Lock
    Application("ZxLettura" & qry) = Join(voci.Items, sepLettura)
    Application.UnLock
End Sub

' Vero quando l'Application ha la lettura di questo testo: le variabili prendono i suoi valori
Function LetturaSalvata(ByVal testo)
    Dim parti, i, n, k, a
    LetturaSalvata = False
    parti = Split(Application("ZxLettura" & qry) & "", sepLettura)
    If UBound(parti) < 12 Then Exit Function
    If parti(0) <> testo Then Exit Function
    sqlTesta = parti(1)
    sqlVoci = parti(2)
    sqlResto = parti(3)
    sqlDa = parti(4)
    distinto = (parti(5) = "1")
    raggruppa = (parti(6) = "1")
    aggregato = (parti(7) = "1")
    modelloIgnoto = (parti(8) = "1")
    nOrd = CLng(parti(9))
    ordinaFuori = (parti(10) = "1")
    nPar = CLng(parti(11))
    nVoci = CLng(parti(12))
    i = 13
    For k = 0 To 5
        If i > UBound(parti) Then Exit Function
        n = CLng(parti(i))
        i = i + 1
        If n = 0 Then
            a = Array()
        Else
            ReDim a(n - 1)
        End If
        For n = 0 To UBound(a)
            a(n) = parti(i)
            i = i + 1
        Next
        Select Case k
            Case 0: ordExpr = a
            Case 1: ordVerso = a
            Case 2: parNomi = a
            Case 3: parTipi = a
            Case 4: vociExpr = a
            Case 5: vociAlias = a
        End Select
    Next
    LetturaSalvata = True
End Function

Dim testoSql
testoSql = TestoQuery(qry)
If Not LetturaSalvata(testoSql) Then
    LeggiTestoQuery testoSql
    SalvaLettura testoSql
End If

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

' Le colonne della griglia: una per voce, "Tabella.*" e "*" espansi con i campi del catalogo
Dim j, t, k, p, voce, tbV, cpV, elencoV, iv2
nCol = 0
fTab = Array()
Sub AggiungiColonna(ByVal tb, ByVal cp, ByVal intest)
    ReDim Preserve fTab(nCol), fCampo(nCol), fTipo(nCol), fLung(nCol), fPk(nCol), fTabIdx(nCol), fHdr(nCol)
    fTab(nCol) = tb
    fCampo(nCol) = cp
    fHdr(nCol) = intest
    fTabIdx(nCol) = -1
    fPk(nCol) = False
    fLung(nCol) = 0
    fTipo(nCol) = "X"
    If tb <> "" Then
        fTipo(nCol) = TipoCampo(tb, cp)
        fLung(nCol) = LungCampo(tb, cp)
        fPk(nCol) = IsPk(tb, cp)
    End If
    nCol = nCol + 1
End Sub
ReDim fCampo(0), fTipo(0), fLung(0), fPk(0), fTabIdx(0), fHdr(0)
⟪if didascalie⟫
' Le colonne a cui la query da' un nome (alias): la didascalia del campo non le cambia
Dim dConAlias
Set dConAlias = Server.CreateObject("Scripting.Dictionary")
⟪end didascalie⟫
For j = 0 To nVoci - 1
    voce = vociExpr(j)
    tbV = ""
    If voce = "*" Then
        tbV = SenzaQuadre(sqlDa)
        If dElenco.Exists(tbV) Then
            elencoV = Split(dElenco(tbV), ";")
            For iv2 = 0 To UBound(elencoV) - 1
                AggiungiColonna tbV, elencoV(iv2), elencoV(iv2)
            Next
        Else
            modelloIgnoto = True
        End If
    ElseIf Right(voce, 2) = ".*" Then
        tbV = SenzaQuadre(Left(voce, Len(voce) - 2))
        If dElenco.Exists(tbV) Then
            elencoV = Split(dElenco(tbV), ";")
            For iv2 = 0 To UBound(elencoV) - 1
                AggiungiColonna tbV, elencoV(iv2), elencoV(iv2)
            Next
        Else
            modelloIgnoto = True
        End If
    ElseIf RiferimentoCampo(voce, tbV, cpV) Then
        If dCampi.Exists(tbV & "." & cpV) Then
            AggiungiColonna tbV, cpV, IIf2(vociAlias(j) <> "", vociAlias(j), cpV)
⟪if didascalie⟫
            If vociAlias(j) <> "" Then dConAlias(nCol - 1) = True
⟪end didascalie⟫
        Else
            AggiungiColonna "", voce, IIf2(vociAlias(j) <> "", vociAlias(j), cpV)
        End If
    Else
        AggiungiColonna "", voce, IIf2(vociAlias(j) <> "", vociAlias(j), voce)
    End If
Next

' Le tabelle della query con un campo nella griglia, nell'ordine in cui compaiono
tabsQ = Array()
For j = 0 To nCol - 1
    If fTab(j) <> "" Then
        If PosizioneTabella(fTab(j)) < 0 Then
            ReDim Preserve tabsQ(UBound(tabsQ) + 1)
            tabsQ(UBound(tabsQ)) = fTab(j)
        End If
    End If
Next
aggreg = (aggregato Or raggruppa Or distinto Or modelloIgnoto)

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
' (per ogni nome, in minuscolo, la sua tabella; "" quando sta in piu' tabelle)
Dim tabellaDelNome, nomeMin
Set tabellaDelNome = CreateObject("Scripting.Dictionary")
For j = 0 To nCol - 1
    If fTab(j) <> "" Then
        nomeMin = LCase(fCampo(j))
        If Not tabellaDelNome.Exists(nomeMin) Then
            tabellaDelNome.Add nomeMin, fTab(j)
        ElseIf tabellaDelNome(nomeMin) <> fTab(j) Then
            tabellaDelNome(nomeMin) = ""
        End If
    End If
Next
For j = 0 To nCol - 1
    If fTab(j) <> "" And fHdr(j) = fCampo(j) Then
        If tabellaDelNome(LCase(fCampo(j))) = "" Then fHdr(j) = fCampo(j) & " (" & EtichettaTabella(fTab(j)) & ")"
    End If
Next
⟪if didascalie⟫

' Didascalie: una colonna di un campo con la sua Caption, senza alias, prende la didascalia;
' quando la didascalia e' uguale all'intestazione di una colonna di un'altra tabella, si
' aggiunge l'etichetta della tabella
Dim didC, conEtich
ReDim conEtich(nCol)
For j = 0 To nCol - 1
    conEtich(j) = False
    If fTab(j) <> "" And Not dConAlias.Exists(j) Then
        didC = DidascaliaCampo(fTab(j), fCampo(j))
        If didC <> "" Then
            If fHdr(j) = fCampo(j) Then
                fHdr(j) = didC
            Else
                fHdr(j) = didC & " (" & EtichettaTabella(fTab(j)) & ")"
            End If
        End If
    End If
Next
For j = 0 To nCol - 1
    If fTab(j) <> "" And Not dConAlias.Exists(j) Then
        If DidascaliaCampo(fTab(j), fCampo(j)) = fHdr(j) Then
            For k = 0 To nCol - 1
                If k <> j And fTab(k) <> "" And fTab(k) <> fTab(j) Then
                    If StrComp(fHdr(k), fHdr(j), vbTextCompare) = 0 Then conEtich(j) = True
                End If
            Next
        End If
    End If
Next
For j = 0 To nCol - 1
    If conEtich(j) Then fHdr(j) = fHdr(j) & " (" & EtichettaTabella(fTab(j)) & ")"
Next
⟪end didascalie⟫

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
' Righe raggruppate o distinte non sono record di una tabella: nessuna chiave, nessuna apertura
If aggreg Then
    solaLettura = True
    nTab = 0
End If
If noPk Then solaLettura = True

' I campi che legano le tabelle nel FROM: la chiave di una tabella citata li' e' il lato "uno"
' (una modifica vale per tutte le righe collegate); un campo non chiave citato li' e' il
' collegamento stesso, che il modulo mostra senza farlo cambiare
Dim daPiatto
daPiatto = UCase(Replace(Replace(Replace(sqlDa, "[", ""), "]", ""), " ", ""))
Function NelFrom(ByVal tb, ByVal cp)
    NelFrom = (InStr(daPiatto, UCase(Replace(tb, " ", "") & "." & Replace(cp, " ", ""))) > 0)
End Function
Function LatoUno(ByVal tt)
    LatoUno = False
    If nTab < 2 Then Exit Function
    LatoUno = NelFrom(tabsQ(tt), PkTabella(tabsQ(tt)))
End Function
Function Collegamento(ByVal jj)
    Collegamento = False
    If nTab < 2 Or fTabIdx(jj) < 0 Then Exit Function
    If fPk(jj) Then Exit Function
    Collegamento = NelFrom(fTab(jj), fCampo(jj))
End Function

' SQL: il testo della query con, dopo le sue voci, le chiavi delle tabelle (KeyA0, ...) e le
' espressioni del suo ordinamento (ZxOrd0, ...: la prima e' il campo del filtro)
Dim colonneAgg, ordineFuori
colonneAgg = ""
For t = 0 To nTab - 1
    colonneAgg = colonneAgg & ", " & NomeSql(tabsQ(t), PkTabella(tabsQ(t))) & " AS KeyA" & t
Next
ordineFuori = ""
For k = 0 To nOrd - 1
    colonneAgg = colonneAgg & ", " & ordExpr(k) & " AS ZxOrd" & k
    If ordineFuori <> "" Then ordineFuori = ordineFuori & ", "
    ordineFuori = ordineFuori & "ZxQ.ZxOrd" & k & ordVerso(k)
Next
If Not ordinaFuori Then ordineFuori = ""
sqlBase = sqlTesta & sqlVoci & colonneAgg & sqlResto
sqlIniziale = sqlBase
campoFiltro = ""
If nOrd > 0 Then campoFiltro = ordExpr(0)
If campoFiltro <> "" Then
    sqlRicerca = "SELECT * FROM (" & sqlBase & ") AS ZxQ WHERE ZxQ.ZxOrd0 = ?"
    If ordineFuori <> "" Then sqlRicerca = sqlRicerca & " ORDER BY " & ordineFuori
    sqlLista = "SELECT DISTINCT ZxQ.ZxOrd0 AS Valore FROM (" & sqlBase & ") AS ZxQ WHERE ZxQ.ZxOrd0 IS NOT NULL"
Else
    sqlRicerca = sqlIniziale
    sqlLista = ""
End If

' I valori dei parametri della query, scritti nel modulo come "par<query>_<n>"
Dim parTesto, parValore, parMancanti, parErrore
ReDim parTesto(nPar), parValore(nPar)
parMancanti = False
parErrore = ""
For k = 0 To nPar - 1
    parTesto(k) = Trim(Request.Form("par" & qry & "_" & k) & "")
    parValore(k) = Null
    If parTesto(k) = "" Then
        parMancanti = True
    Else
        Select Case parTipi(k)
            Case "L", "D"
                parValore(k) = NumeroScritto(parTesto(k))
                If parTipi(k) = "L" And Not IsEmpty(parValore(k)) Then
                    If parValore(k) <> Int(parValore(k)) Then parValore(k) = Empty
                End If
            Case "DT"
                parValore(k) = DataDaTesto(parTesto(k))
            Case "B"
                Select Case LCase(parTesto(k))
                    Case "1", "si", "sì", "vero", "true", "-1": parValore(k) = True
                    Case "0", "no", "falso", "false": parValore(k) = False
                    Case Else: parValore(k) = Empty
                End Select
            Case "T"
                parValore(k) = parTesto(k)
            Case Else
                ' non dichiarato: un numero, una data o un testo, come e' scritto
                parValore(k) = NumeroScritto(parTesto(k))
                If IsEmpty(parValore(k)) Then parValore(k) = DataDaTesto(parTesto(k))
                If IsEmpty(parValore(k)) Then parValore(k) = parTesto(k)
        End Select
        If IsEmpty(parValore(k)) Then
            If parErrore = "" Then parErrore = "Valore non valido per " & parNomi(k) & ": " & parTesto(k)
            parValore(k) = Null
        End If
    End If
Next

' Aggiunge a cmd un valore di tipo qualunque (Null come testo vuoto di tipo testo)
Sub AggiungiValore(cmd, ByVal nome, ByVal v)
    Select Case VarType(v)
        Case vbNull, vbEmpty
            cmd.Parameters.Append cmd.CreateParameter(nome, 202, adParamInput, 1, Null)
        Case vbBoolean
            cmd.Parameters.Append cmd.CreateParameter(nome, 11, adParamInput, 2, v)
        Case vbDate
            cmd.Parameters.Append cmd.CreateParameter(nome, 7, adParamInput, 8, v)
        Case vbInteger, vbLong, vbByte
            cmd.Parameters.Append cmd.CreateParameter(nome, 3, adParamInput, 4, CLng(v))
        Case vbSingle, vbDouble, vbCurrency, 14, 20
            cmd.Parameters.Append cmd.CreateParameter(nome, 5, adParamInput, 8, CDbl(v))
        Case Else
            cmd.Parameters.Append cmd.CreateParameter(nome, 202, adParamInput, IIf2(Len(v & "") > 0, Len(v & ""), 1), v & "")
    End Select
End Sub

' I parametri della query, nell'ordine dei "?" del suo testo
Sub ParametriQuery(cmd)
    Dim kk
    For kk = 0 To nPar - 1
        AggiungiValore cmd, "par" & kk, parValore(kk)
    Next
End Sub

' Il valore del filtro scelto, del tipo dei valori della lista (tipoFiltro)
Dim tipoFiltro
tipoFiltro = vbString
Function ParametroFiltro(cmd, ByVal valore)
    Dim v
    v = valore
    Select Case tipoFiltro
        Case vbInteger, vbLong, vbByte, vbSingle, vbDouble, vbCurrency, 14, 20
            v = NumeroScritto(valore)
            If IsEmpty(v) Then v = valore
        Case vbDate
            v = DataDaTesto(valore)
            If IsEmpty(v) Then v = valore
        Case vbBoolean
            v = (valore = "1" Or LCase(valore) = "vero" Or LCase(valore) = "true")
    End Select
    AggiungiValore cmd, "filtro", v
End Function

'------------------------------------------------------------------------------
' 7) Apertura del database
'------------------------------------------------------------------------------
Set conn = Server.CreateObject("ADODB.Connection")
On Error Resume Next
conn.Open strConn
If Err.Number <> 0 Then
    Dim rifConn
    rifConn = RegistraErrore("apertura del database", Err.Number, Err.Description & " (" & strConn & ")")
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
    v = NumeroScritto(s)
    If IsEmpty(v) Then NumEd = s Else NumEd = v
End Function

Function TestoEd(ByVal v)
    If IsNull(v) Then
        TestoEd = ""
    ElseIf VarType(v) = vbBoolean Then
        TestoEd = IIf2(v, "1", "0")
    Else
        TestoEd = TestoCella(v)
    End If
End Function

' Forma esatta di un valore, uguale su ogni server: "~" per Null, date aaaa-mm-gg hh:mm:ss,
' numeri con il punto; un testo che comincia con "~" ne porta un secondo
Function TestoEsatto(ByVal v)
    Dim s
    Select Case VarType(v)
        Case vbNull
            TestoEsatto = "~"
        Case vbEmpty
            TestoEsatto = ""
        Case vbDate
            TestoEsatto = Year(v) & "-" & Right("0" & Month(v), 2) & "-" & Right("0" & Day(v), 2) & " " & _
                          Right("0" & Hour(v), 2) & ":" & Right("0" & Minute(v), 2) & ":" & Right("0" & Second(v), 2)
        Case vbBoolean
            If v Then TestoEsatto = "1" Else TestoEsatto = "0"
        Case vbInteger, vbLong, vbSingle, vbDouble, vbCurrency, vbByte, 14, 17, 20
            s = CStr(v)
            If Mid(CStr(0.5), 2, 1) = "," Then s = Replace(s, ",", ".")
            TestoEsatto = s
        Case Else
            s = v & ""
            If Left(s, 1) = "~" Then s = "~" & s
            TestoEsatto = s
    End Select
End Function

' I valori con cui il record e' stato mostrato (campo nascosto "orig"): forme esatte separate da "|"
Function ValoriMostrati(ByVal r)
    Dim jj, s
    s = ""
    For jj = 0 To nCol - 1
        s = s & Replace(Replace(TestoEsatto(r.Fields(jj).Value), "%", "%25"), "|", "%7C") & "|"
    Next
    ValoriMostrati = s
End Function

' Il valore mostrato della colonna jj, dal campo "orig" inviato; Empty se non c'e'
Function Mostrato(ByVal jj)
    Dim parti
    Mostrato = Empty
    parti = Split(origEd, "|")
    If jj > UBound(parti) Or UBound(parti) <> nCol Then Exit Function
    Mostrato = Replace(Replace(parti(jj), "%7C", "|"), "%25", "%")
End Function

' Aggiunge a cmd il parametro di una colonna; un valore che non e' del tipo del campo
' lascia un messaggio in errEd e nessun valore. Un testo lasciato vuoto resta com'era se
' era Null o vuoto, altrimenti diventa Null (come in Access, anche dove il campo non
' ammette testi vuoti)
Sub ParamEd(cmd, ByVal nome, ByVal tipo, ByVal dimens, ByVal raw, ByVal hdr, ByVal jj)
    Dim v
    Select Case tipo
        Case "L"
            If raw = "" Then
                v = Null
            Else
                v = NumeroScritto(raw)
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
                v = NumeroScritto(raw)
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
            v = raw
            If raw = "" And Mostrato(jj) <> "" Then v = Null
            cmd.Parameters.Append cmd.CreateParameter(nome, 203, adParamInput, IIf2(Len(raw) > 0, Len(raw), 1), v)
        Case Else
            If dimens > 0 Then raw = Left(raw, dimens)
            v = raw
            If raw = "" And Mostrato(jj) <> "" Then v = Null
            cmd.Parameters.Append cmd.CreateParameter(nome, 202, adParamInput, IIf2(Len(raw) > 0, Len(raw), 1), v)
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
                v = NumeroScritto(v)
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

' Condizione sulle chiavi del record aperto, sulle colonne KeyA della query: i valori vanno
' come parametri di cmd (dopo quelli della query)
Function CondChiavi(cmd)
    Dim tt, s
    s = ""
    For tt = 0 To nTab - 1
        If s <> "" Then s = s & " AND "
        If IsNull(keyVal(tt)) Then
            s = s & "ZxQ.KeyA" & tt & " IS NULL"
        Else
            s = s & "ZxQ.KeyA" & tt & " = ?"
            ParamChiave cmd, "k" & tt, tt
        End If
    Next
    CondChiavi = s
End Function

' Il record aperto, tra le righe della query: Nothing se non c'e' piu' (descr il motivo di un errore)
Function LeggiRecordEd(ByRef descr)
    Dim cmd, rsE
    Set LeggiRecordEd = Nothing
    descr = ""
    Set cmd = Server.CreateObject("ADODB.Command")
    Set cmd.ActiveConnection = conn
    cmd.CommandType = adCmdText
    ParametriQuery cmd
    cmd.CommandText = "SELECT * FROM (" & sqlBase & ") AS ZxQ WHERE " & CondChiavi(cmd)
    On Error Resume Next
    Set rsE = cmd.Execute
    If Err.Number <> 0 Then
        descr = RegistraErrore("apertura record", Err.Number, Err.Description & " [" & cmd.CommandText & "]")
        Err.Clear
        On Error GoTo 0
        Exit Function
    End If
    On Error GoTo 0
    If rsE.EOF Then
        rsE.Close
        Exit Function
    End If
    Set LeggiRecordEd = rsE
End Function

' Il record come lo legge l'utente: chiave di ogni tabella
Function TitoloRecord()
    Dim tt, s
    s = ""
    For tt = 0 To nTab - 1
        If tt > 0 Then s = s & " / "
        s = s & EtichettaTabella(tabsQ(tt)) & " " & PkTabella(tabsQ(tt)) & " " & keyTesto(tt)
    Next
    TitoloRecord = s
End Function

' Salva le modifiche: un UPDATE per ogni tabella della query, in un'unica transazione, solo se
' il record ha ancora i valori con cui era stato mostrato in ogni colonna che si salva
Sub SalvaRecordEd()
    Dim cmds, setList, jj, tt, ok, descr, righe, inTrans, rsE, cambiato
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
            ElseIf Collegamento(jj) Then
                vEd(jj) = PostEd(jj)
            Else
                vEd(jj) = PostEd(jj)
                ParamEd cmds(fTabIdx(jj)), "p" & jj, fTipo(jj), fLung(jj), vEd(jj), fHdr(jj), jj
                If setList(fTabIdx(jj)) <> "" Then setList(fTabIdx(jj)) = setList(fTabIdx(jj)) & ", "
                setList(fTabIdx(jj)) = setList(fTabIdx(jj)) & "[" & Replace(fCampo(jj), "]", "]]") & "] = ?"
            End If
        Else
            vEd(jj) = PostEd(jj)
        End If
    Next
    If errEd <> "" Then Exit Sub
    If IsEmpty(Mostrato(0)) Then
        errEd = "Il modulo non porta i valori del record " & TitoloRecord() & ": nessuna modifica eseguita. Riaprire il record e riprovare."
        Exit Sub
    End If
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
    On Error GoTo 0
    ' Il record deve avere ancora i valori mostrati in ogni colonna che si salva
    If ok Then
        Set rsE = LeggiRecordEd(descr)
        If rsE Is Nothing Then
            ok = False
            If descr <> "" Then
                descr = "riferimento " & descr & "."
            Else
                descr = "il record " & TitoloRecord() & " non esiste piu' tra le righe della query."
            End If
        Else
            cambiato = False
            For jj = 0 To nCol - 1
                If fTabIdx(jj) >= 0 Then
                    If TestoEsatto(rsE.Fields(jj).Value) <> Mostrato(jj) Then cambiato = True
                End If
            Next
            If cambiato Then
                ok = False
                origNuovo = ValoriMostrati(rsE)
                descr = "il record " & TitoloRecord() & " e' stato modificato da un altro utente dopo l'apertura: nessuna modifica salvata. " & _
                        "I valori scritti sono rimasti nel modulo: salvando di nuovo sostituiscono quelli attuali."
            End If
            rsE.Close
        End If
    End If
    On Error Resume Next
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
        ' Conto delle righe ed elenco del filtro si rileggono
        Session("ZxConta") = ""
        Session("ZxVociFiltro") = ""
    Else
        errEd = "Errore in salvataggio: " & descr
        If inTrans Then conn.RollbackTrans
        Err.Clear
    End If
    On Error GoTo 0
End Sub

Sub CaricaRecordEd()
    Dim rsE, jj, descr
    Set rsE = LeggiRecordEd(descr)
    If rsE Is Nothing Then
        If descr <> "" Then
            errEd = "Errore apertura record (riferimento " & descr & ")."
        ElseIf errEd = "" Then
            errEd = "Record non trovato."
        End If
        modoEdit = False
        Exit Sub
    End If
    ' Dopo un salvataggio non riuscito restano i valori scritti dall'utente
    If errEd = "" Or azione <> "salva" Then
        For jj = 0 To nCol - 1
            vEd(jj) = TestoEd(rsE.Fields(jj).Value)
        Next
        origEd = ValoriMostrati(rsE)
    ElseIf origNuovo <> "" Then
        origEd = origNuovo
    End If
    rsE.Close
End Sub

Dim origEd, origNuovo
origEd = Request.Form("orig") & ""
origNuovo = ""
azione = LCase(Trim(Request.Form("azione")))
chiavi = Split(Trim(Request.Form("chiavi")), ",")
ReDim vEd(nCol)
For j = 0 To nCol - 1
    vEd(j) = ""
Next
If (azione = "edit" Or azione = "salva") And nTab > 0 And UBound(chiavi) + 1 = nTab And Not parMancanti And parErrore = "" Then
    modoEdit = True
    ReDim keyVal(nTab), keyTesto(nTab)
    For t = 0 To nTab - 1
        keyVal(t) = DecChiave(Trim(chiavi(t)))
        If IsEmpty(keyVal(t)) Then modoEdit = False
        keyTesto(t) = TestoCella(keyVal(t))
    Next
    If modoEdit Then
        If azione = "salva" And Not solaLettura Then
            If TokenMancante() Then
                errEd = MSG_TOKEN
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
    ' Di solito l'ordine della query e' gia' questo: allora basta guardarli una volta
    i = 1
    Do While i < nValori
        If StrComp(valoriFiltro(i - 1), valoriFiltro(i), vbTextCompare) > 0 Then Exit Do
        i = i + 1
    Loop
    If i = nValori Then Exit Sub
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
' Al piu' MAX_VALORI valori in elenco; quando ce ne sono di piu' il filtro si scrive in una
' casella di testo. L'elenco resta nella sessione, gia' scritto, finche' non cambiano query o
' valori dei parametri, o finche' un salvataggio non cambia i dati.
Const MAX_VALORI = 300
Dim filtroTesto, firmaDati, firmaLista
filtroTesto = False
Set dictVal = Server.CreateObject("Scripting.Dictionary")
If parMancanti Then
    erroreGriglia = "La query chiede dei valori: scriverli sopra la griglia e premere ""Esegui""."
ElseIf parErrore <> "" Then
    erroreGriglia = parErrore
End If

' Un valore dentro un elenco separato da "|"
Function PezzoLista(ByVal s)
    PezzoLista = Replace(Replace(Replace(s, "%", "%25"), "|", "%7C"), vbTab, "%09")
End Function
Function DaPezzoLista(ByVal s)
    DaPezzoLista = Replace(Replace(Replace(s, "%09", vbTab), "%7C", "|"), "%25", "%")
End Function

' Query, parametri e filtro di questa richiesta: i dati da contare e da elencare
firmaLista = CStr(qry)
For k = 0 To nPar - 1
    firmaLista = firmaLista & "|" & PezzoLista(parTesto(k))
Next
firmaDati = firmaLista & "|" & PezzoLista(nominativo)

' Le voci dell'elenco del filtro, gia' scritte per la pagina (senza la voce scelta)
Dim opzioniFiltro
opzioniFiltro = ""

Sub LeggiValoriFiltro()
    Dim cmdL, dati, r, testoValore, salvati, parti, i
    salvati = Session("ZxVociFiltro") & ""
    If Left(salvati, Len(firmaLista) + 1) = firmaLista & vbTab Then
        parti = Split(Mid(salvati, Len(firmaLista) + 2), vbTab)
        tipoFiltro = CLng(parti(0))
        filtroTesto = (parti(1) = "1")
        opzioniFiltro = DaPezzoLista(parti(2))
        Exit Sub
    End If
    Set cmdL = Server.CreateObject("ADODB.Command")
    Set cmdL.ActiveConnection = conn
    cmdL.CommandType = adCmdText
    cmdL.CommandText = "SELECT DISTINCT TOP " & (MAX_VALORI + 1) & Replace(Mid(sqlLista, 16), sqlBase, SenzaOrdine(sqlBase), 1, 1, vbBinaryCompare) & " ORDER BY ZxQ.ZxOrd0"
    ParametriQuery cmdL
    Set rsL = Server.CreateObject("ADODB.Recordset")
    On Error Resume Next
    rsL.Open cmdL, , adOpenStatic, adLockReadOnly
    If Err.Number <> 0 Then
        erroreGriglia = "Errore nella lettura dei valori del filtro (riferimento " & RegistraErrore("valori del filtro", Err.Number, Err.Description & " [" & cmdL.CommandText & "]") & ")."
        Err.Clear
        On Error GoTo 0
        Exit Sub
    End If
    On Error GoTo 0
    If Not rsL.EOF Then dati = rsL.GetRows()
    rsL.Close
    If IsArray(dati) Then
        If UBound(dati, 2) >= MAX_VALORI Then
            filtroTesto = True
        Else
            For r = 0 To UBound(dati, 2)
                If Not IsNull(dati(0, r)) Then
                    If nValori = 0 Then tipoFiltro = VarType(dati(0, r))
                    testoValore = TestoCella(dati(0, r))
                    If Trim(testoValore) <> "" And Not dictVal.Exists(testoValore) Then
                        dictVal.Add testoValore, True
                        ReDim Preserve valoriFiltro(nValori)
                        valoriFiltro(nValori) = testoValore
                        nValori = nValori + 1
                    End If
                End If
            Next
            ' ordinati come testo, senza distinguere maiuscole e minuscole
            OrdinaValoriFiltro
        End If
    End If
    ' I valori si codificano insieme, a capo l'uno dall'altro (HTMLEncode lascia gli a capo); uno a
    ' uno solo se un valore ne contiene
    opzioniFiltro = ""
    parti = Split(H(Join(valoriFiltro, vbLf)), vbLf)
    If UBound(parti) + 1 <> nValori Then
        ReDim parti(nValori - 1)
        For i = 0 To nValori - 1
            parti(i) = H(valoriFiltro(i))
        Next
    End If
    For i = 0 To nValori - 1
        opzioniFiltro = opzioniFiltro & "<option value=""" & parti(i) & """>" & parti(i) & "</option>"
    Next
    Session("ZxVociFiltro") = firmaLista & vbTab & tipoFiltro & vbTab & IIf2(filtroTesto, "1", "0") & vbTab & PezzoLista(opzioniFiltro)
End Sub

If sqlLista <> "" And erroreGriglia = "" And Not modoEdit Then LeggiValoriFiltro

'------------------------------------------------------------------------------
' 9) Righe della griglia
'------------------------------------------------------------------------------
' Con una chiave per riga (le chiavi di tutte le tabelle della query) ogni richiesta legge
' solo le righe della pagina, piu' una: l'ordine e' quello della query seguito dalle chiavi,
' cosi' ogni riga ha il suo posto e TOP non restituisce righe a pari merito. In avanti e
' indietro di una pagina si parte dall'ultima (o dalla prima) riga mostrata (campo "ancora");
' prima pagina, ultima e salti leggono con TOP annidati dal capo piu' vicino. Il numero di
' righe (COUNT) resta nella sessione fino a un salvataggio o a un altro filtro.
' Senza chiave (raggruppamenti, DISTINCT, tabelle senza chiave primaria) la pagina legge
' tutte le righe e ne mostra una pagina.
Dim chiaveUsabile, nOrdG, ordColG, ordDescG, ordIdxG, ancoraG
Dim datiG, righeG, versoG, grigliaAperta, cmdG
grigliaAperta = False
righeG = 0
versoG = 1

' Vero quando il nome della tabella compare nella clausola FROM
Function NelFromTabella(ByVal nome)
    Dim re, modello, i, c
    modello = ""
    For i = 1 To Len(nome)
        c = Mid(nome, i, 1)
        If InStr(".^$*+?()[]{}|\-", c) > 0 Then modello = modello & "\" & c Else modello = modello & c
    Next
    Set re = New RegExp
    re.IgnoreCase = True
    re.Pattern = "(^|[^A-Za-z0-9_\]])(\[" & modello & "\]|" & modello & ")($|[^A-Za-z0-9_\[])"
    NelFromTabella = re.Test(sqlDa)
End Function

chiaveUsabile = (nTab > 0 And Not aggreg And Not noPk And Not modelloIgnoto)
If chiaveUsabile Then
    ' Ogni tabella del FROM deve avere la sua chiave tra le colonne, o le righe si ripetono
    Dim nomeT
    For Each nomeT In dElenco.Keys
        If PosizioneTabella(nomeT) < 0 Then
            If NelFromTabella(nomeT) Then chiaveUsabile = False
        End If
    Next
End If

' Le colonne dell'ordinamento: quelle della query (ZxOrd...), poi le chiavi (KeyA...); per
' ciascuna il posto nella riga letta
nOrdG = 0
ordColG = Array()
ordDescG = Array()
ordIdxG = Array()
Sub AggiungiOrdine(ByVal col, ByVal disc, ByVal idx)
    ReDim Preserve ordColG(nOrdG), ordDescG(nOrdG), ordIdxG(nOrdG)
    ordColG(nOrdG) = col
    ordDescG(nOrdG) = disc
    ordIdxG(nOrdG) = idx
    nOrdG = nOrdG + 1
End Sub
If chiaveUsabile Then
    If ordinaFuori Then
        For k = 0 To nOrd - 1
            AggiungiOrdine "ZxOrd" & k, (ordVerso(k) = " DESC"), nCol + nTab + k
        Next
    End If
    For t = 0 To nTab - 1
        AggiungiOrdine "KeyA" & t, False, nCol + t
    Next
End If

' ORDER BY sulle colonne della sorgente "al": nell'ordine della griglia o al contrario
Function OrdineG(ByVal al, ByVal avanti)
    Dim i, s
    s = ""
    For i = 0 To nOrdG - 1
        If s <> "" Then s = s & ", "
        s = s & al & "." & ordColG(i)
        If ordDescG(i) = avanti Then s = s & " DESC"
    Next
    OrdineG = " ORDER BY " & s
End Function

' Il testo di una query senza il suo ORDER BY (com'e' quando ha TOP, che sceglie le righe in
' quell'ordine): chi lo legge da' il suo ordine, o conta, e l'engine non ordina le righe due volte
Function SenzaOrdine(ByVal testo)
    Dim p
    SenzaOrdine = testo
    If TrovaParola(Maschera(sqlTesta, True), "TOP", 1) > 0 Then Exit Function
    p = TrovaParola(Maschera(testo, True), "ORDER\s+BY", 1)
    If p > 0 Then SenzaOrdine = RTrim(Left(testo, p - 1))
End Function

Dim sqlBaseSenzaOrdine
sqlBaseSenzaOrdine = Empty

' La sorgente della griglia, "(query) AS ZxQ" con il filtro; i suoi parametri in cmd. Ogni
' lettura ordina per OrdineG, o conta.
Function SorgenteG(cmd)
    If IsEmpty(sqlBaseSenzaOrdine) Then sqlBaseSenzaOrdine = SenzaOrdine(sqlBase)
    ParametriQuery cmd
    If nominativo <> "" And campoFiltro <> "" Then
        ParametroFiltro cmd, nominativo
        SorgenteG = "(" & sqlBaseSenzaOrdine & ") AS ZxQ WHERE ZxQ.ZxOrd0 = ?"
    Else
        SorgenteG = "(" & sqlBaseSenzaOrdine & ") AS ZxQ"
    End If
End Function

Function NuovoComandoG()
    Dim c
    Set c = Server.CreateObject("ADODB.Command")
    Set c.ActiveConnection = conn
    c.CommandType = adCmdText
    Set NuovoComandoG = c
End Function

' Esegue cmd e mette le righe in datiG (colonna, riga); versoG -1 quando vanno mostrate dal fondo
Function LeggiG(cmd, ByVal verso)
    Dim r
    LeggiG = False
    Set r = Server.CreateObject("ADODB.Recordset")
    On Error Resume Next
    r.Open cmd, , adOpenStatic, adLockReadOnly
    If Err.Number <> 0 Then
        erroreGriglia = "La query non puo' essere eseguita (riferimento " & RegistraErrore("griglia", Err.Number, Err.Description & " [" & cmd.CommandText & "]") & ")."
        Err.Clear
        On Error GoTo 0
        Exit Function
    End If
    On Error GoTo 0
    righeG = 0
    datiG = Empty
    If Not r.EOF Then
        datiG = r.GetRows()
        righeG = UBound(datiG, 2) + 1
    End If
    r.Close
    versoG = verso
    LeggiG = True
End Function

' Il numero di righe: dalla sessione quando i dati sono gli stessi, altrimenti COUNT(*)
Function ContaG(ByVal rileggi)
    Dim salvato, cmd, r, testo
    ContaG = -1
    salvato = Session("ZxConta") & ""
    If Not rileggi And Left(salvato, Len(firmaDati) + 1) = firmaDati & vbTab Then
        ContaG = CLng(Mid(salvato, Len(firmaDati) + 2))
        Exit Function
    End If
    Set cmd = NuovoComandoG()
    testo = SorgenteG(cmd)
    cmd.CommandText = "SELECT COUNT(*) AS ZxN FROM " & testo
    Set r = Server.CreateObject("ADODB.Recordset")
    On Error Resume Next
    r.Open cmd, , adOpenStatic, adLockReadOnly
    If Err.Number <> 0 Then
        erroreGriglia = "La query non puo' essere eseguita (riferimento " & RegistraErrore("griglia", Err.Number, Err.Description & " [" & cmd.CommandText & "]") & ")."
        Err.Clear
        On Error GoTo 0
        Exit Function
    End If
    On Error GoTo 0
    ContaG = CLng(r.Fields(0).Value)
    r.Close
    Session("ZxConta") = firmaDati & vbTab & ContaG
End Function

' Forma esatta di un valore dell'ordinamento nel campo "ancora" ("" se non torna identico)
Function CodAncora(ByVal v)
    Dim s, d
    CodAncora = ""
    Select Case VarType(v)
        Case vbNull
            CodAncora = "N"
        Case vbBoolean
            CodAncora = "B" & IIf2(v, "1", "0")
        Case vbInteger, vbLong, vbByte, 17
            CodAncora = "L" & CStr(v)
        Case vbSingle, vbDouble, vbCurrency, 14, 20
            s = Replace(CStr(v), ",", ".")
            d = NumeroScritto(s)
            If Not IsEmpty(d) Then
                If d = CDbl(v) Then CodAncora = "D" & s
            End If
        Case vbDate
            s = TestoEsatto(v)
            d = DateSerial(Year(v), Month(v), Day(v)) + TimeSerial(Hour(v), Minute(v), Second(v))
            If d = v Then CodAncora = "T" & s
        Case vbString
            CodAncora = "S" & Mid(CodChiave(v), 2)
    End Select
End Function

Function DecAncora(ByVal s)
    Dim v
    DecAncora = Empty
    If s = "" Then Exit Function
    Select Case Left(s, 1)
        Case "N"
            DecAncora = Null
        Case "B"
            DecAncora = (Mid(s, 2) = "1")
        Case "L"
            v = DecChiave(Mid(s, 2))
            If Not IsEmpty(v) And Not IsNull(v) Then DecAncora = v
        Case "D"
            DecAncora = NumeroScritto(Mid(s, 2))
        Case "T"
            v = Mid(s, 2)
            If Len(v) = 19 And IsNumeric(Left(v, 4) & Mid(v, 6, 2) & Mid(v, 9, 2) & Mid(v, 12, 2) & Mid(v, 15, 2) & Mid(v, 18, 2)) Then
                DecAncora = DateSerial(CInt(Left(v, 4)), CInt(Mid(v, 6, 2)), CInt(Mid(v, 9, 2))) + TimeSerial(CInt(Mid(v, 12, 2)), CInt(Mid(v, 15, 2)), CInt(Mid(v, 18, 2)))
            End If
        Case "S"
            v = DecChiave("t" & Mid(s, 2))
            If Not IsEmpty(v) And Not IsNull(v) Then DecAncora = CStr(v)
    End Select
End Function

' La riga k della griglia (0 la prima mostrata) nell'array letto
Function RigaG(ByVal k)
    If versoG = 1 Then RigaG = k Else RigaG = righeG - 1 - k
End Function

' I valori dell'ordinamento della riga mostrata k, separati da ","; "" se uno non si scrive esatto
Function AncoraRiga(ByVal k)
    Dim i, s, c
    s = ""
    For i = 0 To nOrdG - 1
        c = CodAncora(datiG(ordIdxG(i), RigaG(k)))
        If c = "" Then
            AncoraRiga = ""
            Exit Function
        End If
        If i > 0 Then s = s & ","
        s = s & c
    Next
    AncoraRiga = s
End Function

' La condizione "dopo la riga dei valori dati" (o "prima", avanti falso) sulle colonne di "al",
' con un parametro per valore; i Null vengono prima di ogni valore, come in Jet
Function CondAncora(cmd, ByVal al, ByVal valori, ByVal avanti)
    Dim i, h, s, termine, su, c
    s = ""
    For i = 0 To nOrdG - 1
        c = al & "." & ordColG(i)
        su = (ordDescG(i) <> avanti)
        termine = ""
        For h = 0 To i - 1
            If IsNull(valori(h)) Then
                termine = termine & al & "." & ordColG(h) & " IS NULL AND "
            Else
                termine = termine & al & "." & ordColG(h) & " = ? AND "
            End If
        Next
        If su Then
            If IsNull(valori(i)) Then termine = termine & c & " IS NOT NULL" Else termine = termine & c & " > ?"
        Else
            If IsNull(valori(i)) Then termine = "" Else termine = termine & "(" & c & " < ? OR " & c & " IS NULL)"
        End If
        If termine <> "" Then
            For h = 0 To i
                If Not IsNull(valori(h)) Then AggiungiValore cmd, "a" & i & "_" & h, valori(h)
            Next
            If s <> "" Then s = s & " OR "
            s = s & "(" & termine & ")"
        End If
    Next
    If s = "" Then s = "1 = 0"
    CondAncora = "(" & s & ")"
End Function

' Legge una pagina partendo dai valori di una riga mostrata: quante righe, avanti o indietro
Function LeggiDaAncora(ByVal testoValori, ByVal quante, ByVal avanti)
    Dim cmd, sorg, parti, valori, i
    LeggiDaAncora = False
    parti = Split(testoValori, ",")
    If UBound(parti) <> nOrdG - 1 Then Exit Function
    ReDim valori(nOrdG - 1)
    For i = 0 To nOrdG - 1
        valori(i) = DecAncora(parti(i))
        If IsEmpty(valori(i)) Then Exit Function
    Next
    Set cmd = NuovoComandoG()
    sorg = SorgenteG(cmd)
    If InStr(sorg, " WHERE ") > 0 Then sorg = sorg & " AND " Else sorg = sorg & " WHERE "
    sorg = sorg & CondAncora(cmd, "ZxQ", valori, avanti)
    cmd.CommandText = "SELECT TOP " & quante & " * FROM " & sorg & OrdineG("ZxQ", avanti)
    LeggiDaAncora = LeggiG(cmd, IIf2(avanti, 1, -1))
End Function

' Una pagina a qualche pagina dalla mostrata: oltre le "salta" righe dopo (o prima) di una riga
' mostrata, con TOP annidati che partono da quella riga invece che da un capo
Function LeggiSaltoDaAncora(ByVal testoValori, ByVal salta, ByVal avanti)
    Dim cmd, sorg, parti, valori, i
    LeggiSaltoDaAncora = False
    parti = Split(testoValori, ",")
    If UBound(parti) <> nOrdG - 1 Then Exit Function
    ReDim valori(nOrdG - 1)
    For i = 0 To nOrdG - 1
        valori(i) = DecAncora(parti(i))
        If IsEmpty(valori(i)) Then Exit Function
    Next
    Set cmd = NuovoComandoG()
    sorg = SorgenteG(cmd)
    If InStr(sorg, " WHERE ") > 0 Then sorg = sorg & " AND " Else sorg = sorg & " WHERE "
    sorg = sorg & CondAncora(cmd, "ZxQ", valori, avanti)
    cmd.CommandText = "SELECT TOP " & pageSize & " * FROM (SELECT TOP " & (salta + pageSize) & " * FROM " & sorg & OrdineG("ZxQ", avanti) & ") AS ZxP" & OrdineG("ZxP", Not avanti)
    LeggiSaltoDaAncora = LeggiG(cmd, IIf2(avanti, -1, 1))
End Function

' Legge la pagina p per posizione: dal capo piu' vicino, con TOP annidati
Function LeggiPagina(ByVal p, ByVal quante)
    Dim cmd, sorg, dalFondo, finoA
    Set cmd = NuovoComandoG()
    sorg = SorgenteG(cmd)
    If p <= 1 Then
        cmd.CommandText = "SELECT TOP " & quante & " * FROM " & sorg & OrdineG("ZxQ", True)
        LeggiPagina = LeggiG(cmd, 1)
        Exit Function
    End If
    dalFondo = totRecord - (p - 1) * pageSize
    If p >= totPagine Then
        cmd.CommandText = "SELECT TOP " & dalFondo & " * FROM " & sorg & OrdineG("ZxQ", False)
        LeggiPagina = LeggiG(cmd, -1)
    ElseIf p * pageSize <= dalFondo Then
        finoA = p * pageSize
        cmd.CommandText = "SELECT TOP " & pageSize & " * FROM (SELECT TOP " & finoA & " * FROM " & sorg & OrdineG("ZxQ", True) & ") AS ZxP" & OrdineG("ZxP", False)
        LeggiPagina = LeggiG(cmd, -1)
    Else
        cmd.CommandText = "SELECT TOP " & pageSize & " * FROM (SELECT TOP " & dalFondo & " * FROM " & sorg & OrdineG("ZxQ", False) & ") AS ZxP" & OrdineG("ZxP", True)
        LeggiPagina = LeggiG(cmd, 1)
    End If
End Function

Sub ContaPagine()
    totPagine = 1
    If totRecord > 0 Then totPagine = Int((totRecord + pageSize - 1) / pageSize)
End Sub

' Un errore dell'elenco del filtro resta mostrato solo se la griglia si legge
Dim erroreLista, grigliaPossibile
erroreLista = erroreGriglia
grigliaPossibile = (Not parMancanti And parErrore = "")
If grigliaPossibile Then erroreGriglia = ""
totPagine = 1
totRecord = 0
If modoEdit Then
    ' Il modulo di modifica non mostra la griglia
ElseIf grigliaPossibile And chiaveUsabile Then
    Dim ancoraPg, ancoraPrima, ancoraUltima, partiAncora, letta, cambiati, rr, cc, spostati
    totRecord = ContaG(False)
    If totRecord >= 0 Then
        grigliaAperta = True
        ContaPagine
        ' L'ancora della pagina mostrata: "pagina|righe|dati|valori prima riga|valori ultima riga"
        partiAncora = Split(Request.Form("ancora") & "", "|")
        ancoraPg = 0
        If UBound(partiAncora) = 4 Then
            If partiAncora(1) = CStr(pageSize) And DaPezzoLista(partiAncora(2)) = firmaDati And IsNumeric(partiAncora(0)) Then
                ancoraPg = CLng(partiAncora(0))
                ancoraPrima = partiAncora(3)
                ancoraUltima = partiAncora(4)
            End If
        End If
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
        letta = False
        cambiati = False
        If totRecord > 0 And ancoraPg > 0 And pg = ancoraPg + 1 And pg < totPagine Then
            letta = LeggiDaAncora(ancoraUltima, pageSize + 1, True)
            ' Meno righe di quante ne contava: i dati sono cambiati da allora
            If letta And righeG <= pageSize Then cambiati = True
        ElseIf totRecord > 0 And ancoraPg > 0 And pg = ancoraPg - 1 And pg > 1 Then
            letta = LeggiDaAncora(ancoraPrima, pageSize + 1, False)
            If letta And righeG <= pageSize Then cambiati = True
        ElseIf totRecord > 0 And ancoraPg > 0 And pg > ancoraPg + 1 And pg < totPagine And pg - ancoraPg < totPagine - pg And pg - ancoraPg < pg - 1 Then
            ' Qualche pagina piu' avanti, piu' vicina alla pagina mostrata che ai capi
            letta = LeggiSaltoDaAncora(ancoraUltima, (pg - ancoraPg - 1) * pageSize, True)
            If letta And righeG < pageSize Then cambiati = True
        ElseIf totRecord > 0 And ancoraPg > 0 And pg < ancoraPg - 1 And pg > 1 And ancoraPg - pg < pg - 1 And ancoraPg - pg < totPagine - pg Then
            letta = LeggiSaltoDaAncora(ancoraPrima, (ancoraPg - pg - 1) * pageSize, False)
            If letta And righeG < pageSize Then cambiati = True
        End If
        If cambiati Then
            letta = False
            totRecord = ContaG(True)
            ContaPagine
            If pg > totPagine Then pg = totPagine
        End If
        If letta Then
            ' La riga in piu' dice solo che la pagina non e' la prima o l'ultima
            If versoG = -1 Then
                ReDim spostati(UBound(datiG, 1), pageSize - 1)
                For rr = 0 To pageSize - 1
                    For cc = 0 To UBound(datiG, 1)
                        spostati(cc, rr) = datiG(cc, rr)
                    Next
                Next
                datiG = spostati
            End If
            righeG = pageSize
        ElseIf erroreGriglia = "" Then
            If pg = 1 Then
                letta = LeggiPagina(1, pageSize + 1)
                ' Una riga in piu' o in meno di quante ne contava: si ricontano
                If letta And ((righeG > pageSize) <> (totPagine > 1) Or (totPagine = 1 And righeG <> totRecord)) Then
                    totRecord = ContaG(True)
                    ContaPagine
                End If
                If righeG > pageSize Then righeG = pageSize
            Else
                letta = LeggiPagina(pg, pageSize)
            End If
        End If
        If erroreGriglia <> "" Then grigliaAperta = False
    End If
ElseIf grigliaPossibile Then
    ' Senza chiave: tutte le righe, poi la pagina
    Set cmdG = NuovoComandoG()
    ParametriQuery cmdG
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
        erroreGriglia = "La query non puo' essere eseguita (riferimento " & RegistraErrore("griglia", Err.Number, Err.Description & " [" & cmdG.CommandText & "]") & ")."
        Err.Clear
    Else
        grigliaAperta = True
    End If
    On Error GoTo 0
    ' Una voce che la pagina non sa espandere: le colonne sono quelle che la query rende
    If grigliaAperta And modelloIgnoto Then
        Dim nRs
        nRs = rs.Fields.Count - nOrd
        nCol = 0
        For j = 0 To nRs - 1
            AggiungiColonna "", rs.Fields(j).Name, rs.Fields(j).Name
        Next
    End If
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
        If Not rs.EOF Then
            rs.AbsolutePage = pg
            datiG = rs.GetRows(pageSize)
            righeG = UBound(datiG, 2) + 1
        End If
        rs.Close
    End If
End If

If erroreGriglia = "" Then erroreGriglia = erroreLista

' L'ancora della pagina mostrata, per la pagina dopo e quella prima
ancoraG = ""
If modoEdit Then ancoraG = Request.Form("ancora") & ""
If chiaveUsabile And righeG > 0 Then
    Dim primaA, ultimaA
    primaA = AncoraRiga(0)
    ultimaA = AncoraRiga(righeG - 1)
    If primaA <> "" And ultimaA <> "" Then ancoraG = pg & "|" & pageSize & "|" & PezzoLista(firmaDati) & "|" & primaA & "|" & ultimaA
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
        s = s & CodChiave(datiG(nCol + tt, rigaCorrente))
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
    For j = 0 To nVoci - 1
        If StrComp(vociExpr(j), campoFiltro, vbTextCompare) = 0 And vociAlias(j) <> "" Then etichettaFiltro = vociAlias(j)
    Next
End If
⟪if didascalie⟫
' Il campo del filtro senza alias prende la sua didascalia
Dim tbF, cpF, aliasF
If campoFiltro <> "" Then
    aliasF = False
    For j = 0 To nVoci - 1
        If StrComp(vociExpr(j), campoFiltro, vbTextCompare) = 0 And vociAlias(j) <> "" Then aliasF = True
    Next
    If Not aliasF And RiferimentoCampo(campoFiltro, tbF, cpF) Then
        If DidascaliaCampo(tbF, cpF) <> "" Then etichettaFiltro = DidascaliaCampo(tbF, cpF)
    End If
End If
⟪end didascalie⟫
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
.parametri { margin-top: 6px; }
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
    if (sel && sel.options && sel.options.length > 0) sel.selectedIndex = 0;
    else if (sel) sel.value = '';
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
<input type="hidden" id="ancora" name="ancora" value="<%= H(ancoraG) %>">
<input type="hidden" name="token" value="<%= H(TokenSessione()) %>">
<input type="hidden" name="orig" value="<%= H(IIf2(modoEdit, origEd, "")) %>">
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
        else if (e.target.id === 'selNominativo') cambiaGruppo();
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
        If filtroTesto Then
            ' Troppi valori per un elenco: il valore si scrive
            Response.Write " <b>" & H(etichettaFiltro) & ":</b> <input type='text' id='selNominativo' name='selNominativo' value=""" & H(nominativo) & """ placeholder='Valore (vuoto: tutti), poi Invio' title='Piu di " & MAX_VALORI & " valori: scrivere il valore cercato e premere Invio' onchange='cambiaGruppo()'>"
        Else
            Response.Write " <b>" & H(etichettaFiltro) & ":</b> <select id='selNominativo' name='selNominativo' onchange='cambiaGruppo()'>"
            Response.Write "<option value=''>-- Tutti --</option>"
            Dim opzioni, voceScelta
            ' Le voci come la sessione le tiene gia' scritte: si segna solo quella scelta
            opzioni = opzioniFiltro
            If nominativo <> "" Then
                voceScelta = "<option value=""" & H(nominativo) & """>"
                opzioni = Replace(opzioni, voceScelta, Left(voceScelta, Len(voceScelta) - 1) & " selected>", 1, 1, vbBinaryCompare)
            End If
            Response.Write opzioni & "</select>"
        End If
    End If
%>
Record: <b><%= totRecord %></b> &mdash; Pagina <b><%= pg %></b> di <b><%= totPagine %></b>
<%
    If nPar > 0 Then
        Response.Write "<div class='parametri'>"
        For k = 0 To nPar - 1
            Response.Write " <label><b>" & H(parNomi(k)) & ":</b> <input type='text' name='par" & qry & "_" & k & "' value=""" & H(parTesto(k)) & """" & IIf2(parTipi(k) = "DT", " placeholder='gg/mm/aaaa'", "") & "></label>"
        Next
        Response.Write " <button type='button' onclick='cambiaGruppo()'>Esegui</button></div>"
    End If
%>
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
    Dim riga, chiaveRiga, rigaCorrente, testoRiga
    If Not grigliaAperta Or righeG = 0 Then
        Response.Write "<tr><td colspan='" & nCol & "' style='text-align:center'>Nessun record trovato.</td></tr>"
    Else
        For riga = 0 To righeG - 1
            rigaCorrente = RigaG(riga)
            If nTab > 0 Then
                chiaveRiga = H(ChiaviRiga())
                testoRiga = "<tr ondblclick=""apriRecord('" & chiaveRiga & "');"" style=""cursor:pointer"" title=""Doppio click per aprire il record"">"
            Else
                testoRiga = "<tr>"
            End If
            For j = 0 To nCol - 1
                testoRiga = testoRiga & Cella(j, datiG(j, rigaCorrente))
            Next
            ' The row's own button: reached with Tab, opened with Enter or Space.
            If nTab > 0 Then testoRiga = testoRiga & "<td class=""apri-riga""><button type=""button"" class=""btn-apri"" onclick=""apriRecord('" & chiaveRiga & "');"">Apri</button></td>"
            Response.Write testoRiga & "</tr>" & vbCrLf
        Next
    End If
%>
</table>
<% If grigliaAperta And Not chiaveUsabile Then %><p class="nota-righe">Le righe di questa query non hanno una chiave ciascuna (raggruppamenti, DISTINCT, tabelle senza chiave primaria): ogni pagina rilegge tutte le righe della query.</p><% End If %>
<div class="pager"><% ScriviPulsanti %></div>
</div>
<%
Else
    Dim titoloRec, prevTab, chiuso
    titoloRec = TitoloRecord()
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
                If fTabIdx(j) >= 0 And Not solaLettura Then
                    If LatoUno(fTabIdx(j)) Then Response.Write " &mdash; le modifiche valgono per tutte le righe collegate a questo record"
                End If
                Response.Write "</div>"
            End If
        End If
        If fTabIdx(j) >= 0 And fPk(j) And LCase(fCampo(j)) = LCase(PkTabella(fTab(j))) Then
            Response.Write "<div class='campo'><label>" & H(fHdr(j)) & " (chiave)</label><input type='text' class='num' value=""" & H(vEd(j)) & """ readonly></div>"
        ElseIf Collegamento(j) Then
            Response.Write "<div class='campo'><label>" & H(fHdr(j)) & " (collegamento)</label><input type='text' value=""" & H(vEd(j)) & """ readonly title='Campo che collega le tabelle della query: non si cambia da qui'></div>"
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
    For k = 0 To nPar - 1
        Response.Write "<input type='hidden' name='par" & qry & "_" & k & "' value=""" & H(parTesto(k)) & """>"
    Next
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
Set rs = Nothing
conn.Close
Set conn = Nothing
Set dictVal = Nothing
%>
