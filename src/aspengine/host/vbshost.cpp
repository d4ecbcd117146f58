// vbshost: runs one VBScript file under the Windows VBScript engine (through Wine) and
// reports every compile or run-time error with its line, which Wine's own cscript does not.
//
//   vbshost.exe run   <script.vbs> <body-out> <errors-out>
//   vbshost.exe check <errors-out> <script.vbs>...
//
// The script is UTF-8. "run" executes it with one named item, ZxHost, whose methods the
// ASP emulation of the tests uses:
//   ZxHost.Write text, codepage      appends text to the response body, encoded (1252, 65001)
//   ZxHost.Quit code                 writes the body file and ends the process at once
//   ZxHost.ReadText(path)            the UTF-8 text of a file, or Empty when it does not exist
//   ZxHost.WriteText path, text      replaces a file with the UTF-8 text (temporary + rename)
//   ZxHost.FileExists(path)          True when the file exists
//   ZxHost.NewList()                 a native collection: Add key, value / Item(key or 0-based
//                                    index) (default) / Count / Exists(key) / For Each (values)
//   ZxHost.NoteError number, text    remembers the description of an error about to be raised,
//                                    so that an unhandled one is reported with it
//   ZxHost.Echo text                 a diagnostic line on standard error
//   ZxHost.CodeOf(s) / CharOf(n)     AscW and ChrW, which Wine's engine lacks
//   ZxHost.Lower(s) / Upper(s)       LCase and UCase beyond ASCII
//   ZxHost.ClearBody                 empties the response body written so far
//   ZxHost.Wrap(obj, "open:5,move:2") obj behind a proxy that fills in missing trailing
//                                    arguments (VarType 10) up to the arity of each method;
//                                    "end=zx_end" makes the name End (a keyword) call Zx_End;
//                                    "form*" makes obj.Form(key) index the collection obj.Form;
//                                    "activeconnection^" makes obj.ActiveConnection = o a Set
// and a second named item, ZxDb: the SQL engine of the tests (SQLite, linked in), see class Database.
// "check" compiles each script, in a fresh engine, without running it.
// Each error is one line of the errors file:
//   script index (0-based) TAB line (1-based) TAB column TAB hex code TAB text.
// Exit code: the Quit code, 0 at the end of the script, 2 after a script error, 3 on a host fault.
#define _WIN32_DCOM
#include <windows.h>
#include <activscp.h>
#include <oleauto.h>
#include <dispex.h>

#include "access_sql.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const CLSID kClsidVBScript = {0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};
// 64-bit engines answer IActiveScriptParse64 under this IID.
const IID kIidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};
const IID kIidParse64 = {0xC7EF7658, 0xE1EE, 0x480E, {0x97, 0xEA, 0xD5, 0x2C, 0xB4, 0xD7, 0x6D, 0x17}};

// Response body as already-encoded bytes. Write appends to it and ClearBody empties it. It reaches
// g_bodyPath only through flushOutputs, which exitNow calls, so nothing is written before the
// process ends.
std::string g_body;
// Both paths are empty in check mode for the body, and flushOutputs skips a file whose path is
// empty.
std::wstring g_bodyPath;
std::wstring g_errorsPath;
// Accumulated error lines, each already tab-separated and ending in a newline, written whole at
// exit.
std::string g_errors;
// Set by NoteError and by every Database failure. OnScriptError uses the noted text only when the
// engine's own description is empty and the code matches in full or in its low 16 bits.
long g_notedNumber = 0;
std::wstring g_notedText;
// Index of the script being compiled in check mode; the first column of every error line. It stays
// 0 in run mode.
int g_scriptIndex = 0;
// Calls through a Proxy into script objects: errors raised there belong to the calling page,
// which may handle them (On Error Resume Next); they are kept aside until the page reports.
int g_proxyDepth = 0;
// Error lines raised inside proxied calls, held back so that a page which handles the error leaves
// no line. They are prepended to the next error the page itself reports.
std::string g_nestedErrors;
// Code and text of the latest nested error. invokeOn turns them into an EXCEPINFO for the caller,
// so Err.Number and Err.Description match the inner failure.
long g_nestedCode = 0;
std::wstring g_nestedText;

// Two passes of WideCharToMultiByte: the first sizes the buffer, the second fills it. n < 0 means
// a null-terminated string measured with wcslen. Null or zero-length input returns early, because
// the API fails on a zero count.
std::string toUtf8(const wchar_t* s, int n = -1) {
    if (!s) return {};
    if (n < 0) n = static_cast<int>(wcslen(s));
    if (n == 0) return {};
    int len = WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string out(len, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, n, out.data(), len, nullptr, nullptr);
    return out;
}

// Same two-pass sizing as toUtf8, in the other direction; an empty input returns before calling
// the API.
std::wstring fromUtf8(const std::string& s) {
    if (s.empty()) return {};
    int len = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(len, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), len);
    return out;
}

// Windows-1252 without best-fit guesses: a character the code page lacks becomes '?'.
std::string to1252(const std::wstring& text) {
    // Slot i of this table is the character written as byte 0x80 + i. A zero slot means no
    // character is looked up for that byte.
    static const wchar_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // These characters pass through as the same byte value: ASCII, the range A0 to FF (for
        // example U+00E9 becomes byte 0xE9), and code points 80 to 9F whose slot is zero.
        // Everything else is searched in the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (c >= 0x80 && c <= 0x9F && high[c - 0x80] == 0)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // A character found in no slot becomes '?'. For example, U+4E2D writes one '?' byte rather
        // than a best-fit guess.
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == c) b = static_cast<char>(0x80 + i);
        out.push_back(b);
    }
    return out;
}

// Reads the whole file in 64 KiB chunks and lets other readers share it. The only false result is
// failing to open the file. The loop ends at the first read that fails or returns zero bytes.
bool readFile(const std::wstring& path, std::string& out) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.clear();
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return true;
}

// Writes to path + ".zxtmp" and then renames over the target with MOVEFILE_REPLACE_EXISTING, so
// the target holds either its old content or the complete new one. Empty data skips WriteFile and
// still creates an empty file.
bool writeFile(const std::wstring& path, const std::string& data) {
    std::wstring tmp = path + L".zxtmp";
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = data.empty() || (WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &put, nullptr) && put == data.size());
    CloseHandle(h);
    // A short or failed write deletes the temporary file and leaves any existing target untouched.
    if (!ok) { DeleteFileW(tmp.c_str()); return false; }
    return MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Called only from exitNow. Each file is replaced whole, and a write failure is not reported.
void flushOutputs() {
    if (!g_bodyPath.empty()) writeFile(g_bodyPath, g_body);
    if (!g_errorsPath.empty()) writeFile(g_errorsPath, g_errors);
}

// Arguments arrive in reverse order, possibly by reference.
HRESULT argAt(DISPPARAMS* p, UINT i, VARIANT* out) {
    // The output is initialised before any check, so callers may VariantClear it even when the
    // argument is absent.
    VariantInit(out);
    if (!p || i >= p->cArgs) return DISP_E_BADPARAMCOUNT;
    // rgvarg holds the last argument first: with three arguments, i = 0 reads rgvarg[2].
    // VariantCopyInd follows VT_BYREF, so a ByRef variable arrives as its value.
    return VariantCopyInd(out, &p->rgvarg[p->cArgs - 1 - i]);
}

// Returns an empty string for an absent, Empty or Null argument, or one that VariantChangeType
// cannot turn into a string. The conversion uses LCID 0.
std::wstring argText(DISPPARAMS* p, UINT i) {
    VARIANT v;
    if (FAILED(argAt(p, i, &v))) return {};
    std::wstring s;
    if (v.vt == VT_NULL || v.vt == VT_EMPTY) return s;
    if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)) && v.bstrVal) s.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return s;
}

// The fallback covers both an absent argument and one that cannot be converted to a 32-bit
// integer.
long argLong(DISPPARAMS* p, UINT i, long fallback) {
    VARIANT v;
    if (FAILED(argAt(p, i, &v))) return fallback;
    long r = fallback;
    if (SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) r = v.lVal;
    VariantClear(&v);
    return r;
}

// Case folding by towlower, which follows the C runtime's current locale. Every name table in this
// file stores its keys lowercase to match.
std::wstring lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}


// Wine's script objects answer names only through IDispatchEx; use it where offered.
HRESULT dispIdOf(IDispatch* d, const std::wstring& name, DISPID* id) {
    // Without IDispatchEx, the lookup falls back to GetIDsOfNames, whose case handling is up to
    // the object.
    IDispatchEx* ex = nullptr;
    if (SUCCEEDED(d->QueryInterface(kIidDispatchEx, reinterpret_cast<void**>(&ex))) && ex) {
        BSTR b = SysAllocString(name.c_str());
        // fdexNameCaseInsensitive makes the lookup match VBScript's own case-blind names, so
        // "Open" finds a script method declared as "open".
        HRESULT hr = ex->GetDispID(b, fdexNameCaseInsensitive, id);
        SysFreeString(b);
        ex->Release();
        return hr;
    }
    // GetIDsOfNames takes a non-const name array; the name is only read, so casting away const is
    // harmless here.
    LPOLESTR n = const_cast<LPOLESTR>(name.c_str());
    return d->GetIDsOfNames(IID_NULL, &n, 1, 0, id);
}

// Declared ahead because invokeOn, defined first, calls it.
HRESULT invokeRaw(IDispatch* d, DISPID id, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei);

// Every call from a proxy or wrapper into script code goes through here. It counts the depth so
// OnScriptError knows an error belongs to a caller that may still handle it. It also turns a
// recorded nested error into DISP_E_EXCEPTION.
HRESULT invokeOn(IDispatch* d, DISPID id, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei) {
    // Only the outermost call discards nested lines kept from an earlier call that the page
    // handled; inner calls keep adding to them.
    if (g_proxyDepth == 0) g_nestedErrors.clear();
    ++g_proxyDepth;
    EXCEPINFO local;
    ZeroMemory(&local, sizeof local);
    // Reset before each call, so a code left by an earlier, handled error is not attached to this
    // call's result.
    g_nestedCode = 0;
    // The callee always gets an EXCEPINFO to fill in, even when the caller passed none.
    HRESULT hr = invokeRaw(d, id, flags, dp, result, ei ? ei : &local);
    --g_proxyDepth;
    // The engine fails the call with a plain HRESULT after OnScriptError has recorded the error.
    // The recorded number and text are repackaged as an exception for the caller. This is done
    // only when the caller supplied an EXCEPINFO.
    if (FAILED(hr) && hr != DISP_E_EXCEPTION && ei && g_nestedCode != 0) {
        // Hand the script error on with its number and text, as Err shows them to the page.
        ZeroMemory(ei, sizeof *ei);
        ei->scode = g_nestedCode;
        ei->bstrDescription = SysAllocString(g_nestedText.c_str());
        ei->bstrSource = SysAllocString(L"Microsoft VBScript runtime error");
        hr = DISP_E_EXCEPTION;
    }
    // Strings the callee put into the local EXCEPINFO have no other owner and are freed here;
    // SysFreeString accepts null.
    if (!ei) {
        SysFreeString(local.bstrSource);
        SysFreeString(local.bstrDescription);
        SysFreeString(local.bstrHelpFile);
    }
    return hr;
}

// Prefers InvokeEx, with no service provider and LCID 0, because Wine's script objects answer
// through IDispatchEx.
HRESULT invokeRaw(IDispatch* d, DISPID id, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei) {
    IDispatchEx* ex = nullptr;
    if (SUCCEEDED(d->QueryInterface(kIidDispatchEx, reinterpret_cast<void**>(&ex))) && ex) {
        HRESULT hr = ex->InvokeEx(id, 0, flags, dp, result, ei, nullptr);
        ex->Release();
        return hr;
    }
    return d->Invoke(id, IID_NULL, 0, flags, dp, result, ei, nullptr);
}

// The IUnknown part of a COM object of one interface `I` (identified by `iid`): it counts its
// references and deletes itself at the last Release.
template <class I, const IID& iid> class Counted : public I {
public:
    // Virtual, so the delete in Release destroys the most derived class.
    virtual ~Counted() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // Answers only IUnknown and the one interface given as iid. For CountedDispatch that is
        // IDispatch, so a query for IDispatchEx on a List or Proxy fails and dispIdOf and
        // invokeRaw fall back to plain IDispatch.
        if (riid == IID_IUnknown || riid == iid) { *ppv = static_cast<I*>(this); this->AddRef(); return S_OK; }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    // Returns the local count, not the member, because the object may already be deleted when r is
    // 0.
    ULONG STDMETHODCALLTYPE Release() override {
        LONG r = InterlockedDecrement(&refs_);
        if (r == 0) delete this;
        return r;
    }

private:
    // Starts at 1: the creator holds the first reference. Storing the new object in a result
    // VARIANT hands that reference to the script, as NewList and Wrap do.
    LONG refs_ = 1;
};

// An IDispatch object without type information.
class CountedDispatch : public Counted<IDispatch, IID_IDispatch> {
public:
    // Reports no type information, so the engine binds every member by name through GetIDsOfNames
    // at run time.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
};

// IDispatch with a fixed table of names; subclasses implement call().
class DispatchBase : public CountedDispatch {
public:
    // Each name is lowercased and looked up in names_. An unknown name gets DISPID_UNKNOWN and
    // makes the whole call return DISP_E_UNKNOWNNAME, while the other ids are still filled in.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            auto it = names_.find(lower(names[i]));
            if (it == names_.end()) { ids[i] = DISPID_UNKNOWN; hr = DISP_E_UNKNOWNNAME; }
            else ids[i] = it->second;
        }
        return hr;
    }
    // The EXCEPINFO is ignored, so failures from call() reach the script only as the bare HRESULT.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        // call() may always write a result. When the caller wants none, the value lands in dummy
        // and is cleared here, so it does not leak.
        VARIANT dummy;
        VariantInit(&dummy);
        HRESULT hr = call(id, flags, params, result ? result : &dummy);
        VariantClear(&dummy);
        return hr;
    }

protected:
    virtual HRESULT call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;
    // Maps each lowercase name to its DISPID.
    std::map<std::wstring, DISPID> names_;
};

// Enumerator over a private deep copy of the values taken at creation, so adding to the list
// during For Each does not change what the loop sees.
class ValueEnum final : public Counted<IEnumVARIANT, IID_IEnumVARIANT> {
public:
    explicit ValueEnum(const std::vector<VARIANT>& items) {
        for (const auto& v : items) {
            VARIANT c;
            VariantInit(&c);
            VariantCopy(&c, const_cast<VARIANT*>(&v));
            items_.push_back(c);
        }
    }
    ~ValueEnum() override { for (auto& v : items_) VariantClear(&v); }
    // Copies up to n values and advances. It returns S_FALSE when fewer than n remain, leaving the
    // slots past *fetched untouched.
    HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* out, ULONG* fetched) override {
        ULONG got = 0;
        while (got < n && pos_ < items_.size()) {
            VariantInit(&out[got]);
            VariantCopy(&out[got], &items_[pos_]);
            ++got;
            ++pos_;
        }
        if (fetched) *fetched = got;
        return got == n ? S_OK : S_FALSE;
    }
    // Moves past the end clamp to the end and report S_FALSE.
    HRESULT STDMETHODCALLTYPE Skip(ULONG n) override {
        pos_ += n;
        if (pos_ > items_.size()) { pos_ = items_.size(); return S_FALSE; }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override { pos_ = 0; return S_OK; }
    // The clone gets its own copy of the items and starts at the same position.
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
        auto* e = new ValueEnum(items_);
        e->pos_ = pos_;
        *out = e;
        return S_OK;
    }

private:
    std::vector<VARIANT> items_;
    size_t pos_ = 0;
};

// Ordered collection of values with optional case-insensitive keys (ADO Fields and the like).
class List : public DispatchBase {
public:
    // Item is DISPID_VALUE, so list(key) and list.Item(key) are the same call. _NewEnum
    // (DISPID_NEWENUM) is what For Each asks for.
    List() { names_ = {{L"item", DISPID_VALUE}, {L"count", 1}, {L"add", 2}, {L"exists", 3}, {L"_newenum", DISPID_NEWENUM}}; }
    // The list owns every stored VARIANT, including the references held in object values.
    ~List() override { for (auto& v : values_) VariantClear(&v); }

protected:
    HRESULT call(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* result) override {
        switch (id) {
        // Count: the number of values, duplicates included.
        case 1:
            result->vt = VT_I4;
            result->lVal = static_cast<long>(values_.size());
            return S_OK;
        // Add key, value. The value (argument 1) is fetched first, so a call without one fails
        // before anything is stored. The key is lowercased. A duplicate key is stored too, but
        // lookups find only the first. The VARIANT from argAt is moved into values_ without
        // another copy.
        case 2: {
            VARIANT v;
            if (FAILED(argAt(p, 1, &v))) return DISP_E_BADPARAMCOUNT;
            keys_.push_back(lower(argText(p, 0)));
            values_.push_back(v);
            return S_OK;
        }
        // Exists goes through find, so a numeric argument in range also counts: with one item,
        // Exists(0) is True.
        case 3: {
            result->vt = VT_BOOL;
            result->boolVal = find(p) >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        // The new enumerator's single reference goes to the caller.
        case DISPID_NEWENUM:
            result->vt = VT_UNKNOWN;
            result->punkVal = new ValueEnum(values_);
            return S_OK;
        // Item(key or index) with at least one argument. An unknown key or an out-of-range index
        // gives DISP_E_BADINDEX.
        case DISPID_VALUE: {
            if (!p || p->cArgs == 0) return DISP_E_BADPARAMCOUNT;
            long at = find(p);
            if (at < 0) return DISP_E_BADINDEX;
            VARIANT& item = values_[at];
            // Item(key) = value, for example rs.Fields("Name") = "x". The stored value must be an
            // object, and the assignment goes to that object's default property.
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                // Item(key) = value assigns the item's own default value (ADO: Fields(n) = v).
                if (item.vt != VT_DISPATCH || !item.pdispVal) return DISP_E_MEMBERNOTFOUND;
                VARIANT v;
                // In a property put the new value is the named DISPID_PROPERTYPUT argument, stored
                // at rgvarg[0]. That is argument cArgs - 1 in argAt's reversed order.
                if (FAILED(argAt(p, p->cArgs - 1, &v))) return DISP_E_BADPARAMCOUNT;
                DISPID put = DISPID_PROPERTYPUT;
                // Property puts must carry their value as the one named argument
                // DISPID_PROPERTYPUT, or IDispatch implementations reject the call.
                DISPPARAMS dp = {&v, &put, 1, 1};
                HRESULT hr = invokeOn(item.pdispVal, DISPID_VALUE, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr);
                VariantClear(&v);
                return hr;
            }
            // A read returns a copy; for an object value, that is another reference to the same
            // object.
            return VariantCopy(result, &item);
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Finds the 0-based position, or -1. A string argument is matched case-blind against the keys.
    // Any other type is converted to an integer index checked against the size. A numeric string
    // is a key, so Item("0") looks for the key "0", not the first item.
    long find(DISPPARAMS* p) {
        VARIANT k;
        if (FAILED(argAt(p, 0, &k))) return -1;
        long at = -1;
        if (k.vt == VT_BSTR) {
            std::wstring key = lower(std::wstring(k.bstrVal ? k.bstrVal : L"", k.bstrVal ? SysStringLen(k.bstrVal) : 0));
            for (size_t i = 0; i < keys_.size(); ++i)
                if (keys_[i] == key) { at = static_cast<long>(i); break; }
        } else if (SUCCEEDED(VariantChangeType(&k, &k, 0, VT_I4)) && k.lVal >= 0 && k.lVal < static_cast<long>(values_.size())) {
            at = k.lVal;
        }
        VariantClear(&k);
        return at;
    }
    // keys_ and values_ grow together in Add, so position i always pairs key i with value i.
    std::vector<std::wstring> keys_;
    std::vector<VARIANT> values_;
};


// Forwards every call to a script object, adding "missing" arguments up to the arity given for
// a method, so that script classes can stand in for COM objects with optional parameters
// (ADO's rs.Open sql, conn / rs.Open sql, conn, 1, 3).
class Proxy final : public CountedDispatch {
public:
    // Parses the layout once against the wrapped object, for example
    // "open:5,end=zx_end,form*,activeconnection^". A trailing ^ or * is tested before = and :.
    // Names that do not resolve are dropped without error, and empty items between commas are
    // skipped.
    Proxy(IDispatch* inner, const std::wstring& layout) : inner_(inner) {
        // The proxy keeps the wrapped object alive until its own destruction, so the caller may
        // release its reference.
        inner_->AddRef();
        size_t at = 0;
        while (at < layout.size()) {
            size_t end = layout.find(L',', at);
            if (end == std::wstring::npos) end = layout.size();
            std::wstring item = layout.substr(at, end - at);
            size_t colon = item.find(L':');
            size_t eq = item.find(L'=');
            if (!item.empty() && item.back() == L'^') {
                DISPID id;
                if (SUCCEEDED(dispIdOf(inner_, item.substr(0, item.size() - 1), &id))) byRef_.insert(id);
            } else if (!item.empty() && item.back() == L'*') {
                DISPID id;
                if (SUCCEEDED(dispIdOf(inner_, item.substr(0, item.size() - 1), &id))) collections_.insert(id);
            } else if (eq != std::wstring::npos) {
                DISPID id;
                // Stores alias -> DISPID of the target. Wrap lowercases the layout, so the alias
                // key matches the lowercased lookup in GetIDsOfNames.
                if (SUCCEEDED(dispIdOf(inner_, item.substr(eq + 1), &id))) alias_[item.substr(0, eq)] = id;
            } else if (colon != std::wstring::npos) {
                DISPID id;
                if (SUCCEEDED(dispIdOf(inner_, item.substr(0, colon), &id))) arity_[id] = _wtoi(item.c_str() + colon + 1);
            }
            at = end + 1;
        }
    }
    ~Proxy() override { inner_->Release(); }
    // Aliases are tried first, so a keyword name such as End reaches the renamed script method.
    // Other names are resolved on the wrapped object at each lookup.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            auto a = alias_.find(lower(names[i]));
            if (a != alias_.end()) ids[i] = a->second;
            else if (FAILED(dispIdOf(inner_, names[i], &ids[i]))) { ids[i] = DISPID_UNKNOWN; hr = DISP_E_UNKNOWNNAME; }
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* ei, UINT*) override {
        // obj.Prop = o on a property marked ^ is passed on as DISPATCH_PROPERTYPUTREF, so the
        // script property receives the object itself, as Set would give it.
        if ((flags & DISPATCH_PROPERTYPUT) && byRef_.count(id) && params && params->cArgs >= 1 &&
            params->rgvarg[0].vt == VT_DISPATCH)
            return invokeOn(inner_, id, DISPATCH_PROPERTYPUTREF, params, result, ei);
        // For a property marked *, obj.Prop(key) reads the property with no arguments and then
        // calls the default member of what it returns with the original arguments.
        if (params && params->cArgs > 0 && collections_.count(id)) {
            // obj.Items(key) where Items is a property holding a collection: fetch it, then index it.
            VARIANT coll;
            VariantInit(&coll);
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            HRESULT hr = invokeOn(inner_, id, DISPATCH_PROPERTYGET, &none, &coll, ei);
            if (FAILED(hr)) return hr;
            if (coll.vt != VT_DISPATCH || !coll.pdispVal) { VariantClear(&coll); return DISP_E_TYPEMISMATCH; }
            // A read becomes METHOD|PROPERTYGET on the collection's default member. A put keeps
            // its flags, so obj.Form(key) = v assigns through the collection.
            WORD f = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? flags : static_cast<WORD>(DISPATCH_METHOD | DISPATCH_PROPERTYGET);
            hr = invokeOn(coll.pdispVal, DISPID_VALUE, f, params, result, ei);
            VariantClear(&coll);
            return hr;
        }
        // Padding applies only to a method with a declared arity, called without named arguments,
        // not as a put, and with fewer arguments than the arity. Every other call is forwarded
        // unchanged.
        auto it = arity_.find(id);
        if (it == arity_.end() || (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) || !params ||
            static_cast<int>(params->cArgs) >= it->second || params->cNamedArgs)
            return invokeOn(inner_, id, flags, params, result, ei);
        UINT want = static_cast<UINT>(it->second);
        std::vector<VARIANT> args(want);
        // Example: rs.Open sql, conn against "open:5" gives want 5, pad 3. Since rgvarg lists the
        // last argument first, args[0..2] become the missing trailing arguments and args[3..4] are
        // the two given ones.
        UINT pad = want - params->cArgs;
        for (UINT i = 0; i < pad; ++i) {
            VariantInit(&args[i]);
            // VT_ERROR with DISP_E_PARAMNOTFOUND is how an omitted argument arrives in script
            // (VarType 10), so IsMissing-style checks in the script class see it as absent.
            args[i].vt = VT_ERROR;
            args[i].scode = DISP_E_PARAMNOTFOUND;
        }
        // Plain struct copies: the caller still owns these values, and args is never cleared.
        for (UINT i = 0; i < params->cArgs; ++i) args[pad + i] = params->rgvarg[i];
        DISPPARAMS dp = {args.data(), nullptr, want, 0};
        return invokeOn(inner_, id, flags, &dp, result, ei);
    }

private:
    // Held with one reference from construction until the destructor.
    IDispatch* inner_;
    // Method DISPID -> number of arguments to pad up to.
    std::map<DISPID, int> arity_;
    std::map<std::wstring, DISPID> alias_;
    // DISPIDs whose property holds a collection to index (the * items).
    std::set<DISPID> collections_;
    // DISPIDs whose object assignments become PUTREF (the ^ items).
    std::set<DISPID> byRef_;
};

// ---- the SQL engine of the tests ----
//
// ZxDb, the database of one test site: an SQLite file opened by the first Open of the request
// and closed when the host ends (an open transaction is then rolled back, as a page that ends
// without CommitTrans loses its changes). Statements are Access SQL (see access_sql.h).
//   ZxDb.Open path                   opens (or creates) the file; again with the same path: no-op
//   ZxDb.Query(sql, params[, most])  rows of a SELECT (at most `most` when given and > 0) as a
//                                    2-D array (column, row) like ADO's
//                                    GetRows, Empty when there is none; params: an array for the ?s
//   ZxDb.Columns / Types / Tables / Origins / Flags   of the last Query: result names, declared
//                                    types, source table and column (empty when computed), and
//                                    "A" AutoNumber, "K" in the primary key, "R" required

//   ZxDb.Exec(sql, params)           runs a statement, gives the rows it changed
//   ZxDb.Begin / Commit / Rollback / InTransaction
//   ZxDb.LastId / Changes            last inserted row id, rows changed by the last statement
//   ZxDb.Ansi89 = True               LIKE patterns in the SQL text use * ? # (saved queries)
//   ZxDb.Translate(sql)              the statement as SQLite runs it
//   ZxDb.Close
// A failure raises the error Jet would (number and text), so that pages see it in Err.

sqlite3* g_db = nullptr;
// The path as given to Open, compared exactly with later Opens. It is cleared on close.
std::wstring g_dbPath;

// sqlite3_close_v2 rolls back an open transaction. Clearing the path makes the next Open with the
// same path reopen the file instead of doing nothing.
void closeDatabase() {
    if (g_db) {
        sqlite3_close_v2(g_db);
        g_db = nullptr;
        g_dbPath.clear();
    }
}

// UTF-8 to a BSTR, going through a wide string so the length counts UTF-16 units.
BSTR bstrOf(const std::string& utf8) {
    const std::wstring w = fromUtf8(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// A code of 0 means no failure; Database::Invoke raises an error only for a nonzero code.
struct DbError {
    long code;
    std::string text;
};

const long kJetGeneric = static_cast<long>(0x80004005);
const long kJetSyntax = static_cast<long>(0x80040E14);
const long kJetMismatch = static_cast<long>(0x80040E07);
const long kJetNoValue = static_cast<long>(0x80040E10);
const long kJetNoTable = static_cast<long>(0x80040E37);

// The rest of s after the prefix, or empty when s does not start with it. Example: after("no such
// table: T", "no such table: ") gives "T". A prefix matching all of s also gives empty, which
// callers treat as no match.
std::string after(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0 ? s.substr(prefix.size()) : std::string();
}

// The message Jet gives for what SQLite reports.
DbError jetError(int rc, const std::string& msg, const std::string& sql) {
    // With extended result codes on, the low byte is the primary code. Every SQLITE_CONSTRAINT_*
    // variant therefore lands in this branch.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CONSTRAINT) {
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
            return {kJetGeneric, "The changes you requested to the table were not successful "
                                 "because they would create "
                                 "duplicate values in the index, primary key, or relationship. "
                                 "Change the data in the field "
                                 "or fields that contain duplicate data, remove the index, or "
                                 "redefine the index to permit "
                                 "duplicate entries and try again. (" +
                                     msg + ")"};
        if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            const std::string field = after(msg, "NOT NULL constraint failed: ");
            return {kJetGeneric,
                    "The field '" + field +
                        "' cannot contain a Null value because the Required property for "
                        "this field is set to True. Enter a value in this field."};
        }
        // CHECK constraint names starting with "zx_size:" or "zx_type:" carry the field name after
        // the prefix. For example, "CHECK constraint failed: zx_size:Name" reports field 'Name' as
        // too small.
        if (rc == SQLITE_CONSTRAINT_CHECK) {
            const std::string name = after(msg, "CHECK constraint failed: ");
            const std::string size = after(name, "zx_size:");
            if (!size.empty())
                return {
                    kJetGeneric,
                    "The field is too small to accept the amount of data you attempted to add. Try "
                    "inserting or pasting less data. (field '" +
                        size + "')"};
            const std::string type = after(name, "zx_type:");
            if (!type.empty())
                return {kJetMismatch,
                        "Data type mismatch in criteria expression. (field '" + type + "')"};
        }
        // Any other constraint failure keeps SQLite's own message under the generic code.
        return {kJetGeneric, msg};
    }
    std::string missing = after(msg, "no such table: ");
    if (!missing.empty())
        return {kJetNoTable,
                "The Microsoft Jet database engine cannot find the input table or query '" +
                    missing + "'. Make sure it exists and that its name is spelled correctly."};
    // SQLite's unknown column becomes Jet's missing parameter. Jet treats an unknown name as a
    // parameter it has no value for.
    missing = after(msg, "no such column: ");
    if (!missing.empty())
        return {kJetNoValue, "No value given for one or more required parameters. (unknown name " +
                                 missing + " in: " + sql + ")"};
    missing = after(msg, "no such function: ");
    if (!missing.empty())
        return {kJetSyntax, "Undefined function '" + missing + "' in expression. (" + sql + ")"};
    missing = after(msg, "wrong number of arguments to function ");
    if (!missing.empty())
        return {kJetSyntax, "Wrong number of arguments used with function in query expression '" +
                                missing + "'. (" + sql + ")"};
    // A message already in Jet's wording is kept as it stands, with the mismatch code.
    if (msg.find("Data type mismatch") == 0)
        return {kJetMismatch, msg};
    if (msg.find("syntax error") != std::string::npos ||
        msg.find("incomplete input") != std::string::npos ||
        msg.find("unrecognized token") != std::string::npos)
        return {kJetSyntax, "Syntax error in SQL statement (" + msg + "): " + sql};
    // Anything unrecognised keeps SQLite's text, with the Access statement appended for context.
    return {kJetSyntax, msg + " (in: " + sql + ")"};
}

// SystemTimeToVariantTime gives the OLE date as a double. When it rejects the parts, out stays 0.
double variantDate(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    double out = 0;
    SystemTimeToVariantTime(&st, &out);
    return out;
}

// How a result column's declared type steers cellValue's choice of VARIANT type.
enum class ColKind { Any, Integer, Number, Boolean, Date, Text };

// Substring tests on the uppercased declared type, in this order. "YESNO" or a leading "BIT" is
// Boolean; "DATETIME" is Date; "COUNTER" or "BIGINT" is Integer; "CURRENCY" is Number;
// "VARCHAR(50)" is Text. A null declaration, as for a computed column, is Any.
ColKind kindOfDecl(const char* decl) {
    if (!decl)
        return ColKind::Any;
    std::string u = decl;
    for (auto& c : u)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (u.find("BOOL") != std::string::npos || u.find("BIT") == 0 ||
        u.find("YESNO") != std::string::npos)
        return ColKind::Boolean;
    if (u.find("DATE") != std::string::npos || u.find("TIME") != std::string::npos)
        return ColKind::Date;
    if (u.find("INT") != std::string::npos || u.find("COUNTER") != std::string::npos)
        return ColKind::Integer;
    if (u.find("DOUB") != std::string::npos || u.find("REAL") != std::string::npos ||
        u.find("FLOA") != std::string::npos || u.find("CURRENCY") != std::string::npos ||
        u.find("NUMERIC") != std::string::npos || u.find("DECIMAL") != std::string::npos)
        return ColKind::Number;
    if (u.find("CHAR") != std::string::npos || u.find("TEXT") != std::string::npos ||
        u.find("CLOB") != std::string::npos)
        return ColKind::Text;
    return ColKind::Any;
}

// Chooses the VARIANT for one cell from the stored type and the column kind. NULL and BLOB become
// Null. Yes/No columns become Boolean. Date-shaped text in Date or untyped columns becomes a Date.
// Integers become Long, or Double beyond 32 bits. Number columns always give Double.
void cellValue(sqlite3_stmt* st, int c, ColKind kind, VARIANT* out) {
    VariantInit(out);
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) {
        out->vt = VT_NULL;
        return;
    }
    // Any nonzero number is True, so both -1 and 1 read as True. Text stored in a Yes/No column
    // falls through to the later cases.
    if (kind == ColKind::Boolean && type != SQLITE_TEXT) {
        out->vt = VT_BOOL;
        out->boolVal = sqlite3_column_double(st, c) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    }
    // A text cell in a declared Text column stays a string even when it looks like "YYYY-MM-DD".
    // In a computed column (Any) such text becomes a Date.
    if (type == SQLITE_TEXT && (kind == ColKind::Date || kind == ColKind::Any)) {
        const std::string t(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                            static_cast<size_t>(sqlite3_column_bytes(st, c)));
        int y, mo, d, h, mi, s;
        if (zolvent::accesssql::parseDateText(t, y, mo, d, h, mi, s)) {
            out->vt = VT_DATE;
            out->date = variantDate(y, mo, d, h, mi, s);
            return;
        }
    }
    // A Number column is left out so that a Currency or Double column holding a whole number still
    // gives Double. Example: 5000000000 in an INTEGER column exceeds the Long range and gives
    // Double.
    if (type == SQLITE_INTEGER && kind != ColKind::Number) {
        const sqlite3_int64 v = sqlite3_column_int64(st, c);
        if (v >= -2147483647LL - 1 && v <= 2147483647LL) {
            out->vt = VT_I4;
            out->lVal = static_cast<LONG>(v);
        } else {
            out->vt = VT_R8;
            out->dblVal = static_cast<double>(v);
        }
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        out->vt = VT_R8;
        out->dblVal = sqlite3_column_double(st, c);
        return;
    }
    // Text is read as UTF-16. The byte count halves to the character count the BSTR needs.
    const void* w = sqlite3_column_text16(st, c);
    out->vt = VT_BSTR;
    out->bstrVal = SysAllocStringLen(static_cast<const OLECHAR*>(w),
                                     static_cast<UINT>(sqlite3_column_bytes16(st, c) / 2));
}

// A script value bound to a ?: dates in the stored form, Yes/No as -1/0.
bool bindValue(sqlite3_stmt* st, int at, VARIANT* raw, std::string& error) {
    // The dereferenced copy is owned here and cleared on every path.
    VARIANT v;
    VariantInit(&v);
    VariantCopyInd(&v, raw);
    // One level only: a Field or Parameter object is replaced by its default property. If that
    // value is again an object, it reaches the default case below.
    if (v.vt == VT_DISPATCH && v.pdispVal) { // a Field or Parameter object: its value
        VARIANT inner;
        VariantInit(&inner);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        HRESULT hr =
            invokeOn(v.pdispVal, DISPID_VALUE, DISPATCH_PROPERTYGET, &none, &inner, nullptr);
        VariantClear(&v);
        if (FAILED(hr)) {
            error = "a parameter is an object without a value";
            return false;
        }
        // Ownership of the fetched value moves into v, which the final VariantClear releases.
        v = inner;
    }
    int rc = SQLITE_OK;
    switch (v.vt) {
    // Empty, Null and an omitted argument (VT_ERROR) all bind SQL NULL.
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
        rc = sqlite3_bind_null(st, at);
        break;
    case VT_BOOL:
        rc = sqlite3_bind_int(st, at, v.boolVal ? -1 : 0);
        break;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_I8:
    // Every integer width is widened to 64 bits before binding, so unsigned 32-bit values keep
    // their sign.
    case VT_UI8: {
        VARIANT n;
        VariantInit(&n);
        VariantChangeType(&n, &v, 0, VT_I8);
        rc = sqlite3_bind_int64(st, at, n.llVal);
        break;
    }
    case VT_R4:
    case VT_R8:
    case VT_CY:
    // Currency and Decimal are bound as doubles, so values beyond double precision are rounded.
    case VT_DECIMAL: {
        VARIANT n;
        VariantInit(&n);
        VariantChangeType(&n, &v, 0, VT_R8);
        rc = sqlite3_bind_double(st, at, n.dblVal);
        break;
    }
    // Dates are bound in the stored text form, so they compare with stored dates as text.
    case VT_DATE: {
        SYSTEMTIME t{};
        VariantTimeToSystemTime(v.date, &t);
        const std::string text =
            zolvent::accesssql::dateText(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        rc = sqlite3_bind_text(st, at, text.c_str(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    // Strings, and whatever VariantChangeType can turn into one, bind as UTF-16. The length is
    // given in bytes, two per character. SQLITE_TRANSIENT makes SQLite copy the text before v is
    // cleared.
    default: {
        if (v.vt != VT_BSTR && FAILED(VariantChangeType(&v, &v, 0, VT_BSTR))) {
            error = "a parameter's value cannot be given to SQL";
            VariantClear(&v);
            return false;
        }
        rc = sqlite3_bind_text16(st, at, v.bstrVal ? v.bstrVal : L"",
                                 static_cast<int>(SysStringLen(v.bstrVal) * 2), SQLITE_TRANSIENT);
        break;
    }
    }
    VariantClear(&v);
    if (rc != SQLITE_OK) {
        error = sqlite3_errstr(rc);
        return false;
    }
    return true;
}

// The elements of a script array (1-D), or of a single value.
std::vector<VARIANT> arrayItems(VARIANT* raw) {
    // The caller owns every returned VARIANT and must clear each one.
    std::vector<VARIANT> out;
    VARIANT v;
    VariantInit(&v);
    VariantCopyInd(&v, raw);
    // Empty, an omitted argument and Null all mean no parameters at all.
    if (v.vt == VT_EMPTY || v.vt == VT_ERROR || v.vt == VT_NULL) {
        VariantClear(&v);
        return out;
    }
    // A single value is one parameter; v's ownership moves into the vector.
    if (!(v.vt & VT_ARRAY)) {
        out.push_back(v);
        return out;
    }
    SAFEARRAY* sa = v.parray;
    LONG lo = 0, hi = -1;
    // Only 1-D arrays are read. For any other shape, lo 0 and hi -1 leave the loop empty.
    if (sa && SafeArrayGetDim(sa) == 1) {
        SafeArrayGetLBound(sa, 1, &lo);
        SafeArrayGetUBound(sa, 1, &hi);
    }
    for (LONG i = lo; i <= hi; ++i) {
        VARIANT item;
        VariantInit(&item);
        // Only arrays of Variants are read. A typed array still yields one element per index, but
        // each stays Empty.
        if ((v.vt & VT_TYPEMASK) == VT_VARIANT) {
            VARIANT tmp;
            VariantInit(&tmp);
            SafeArrayGetElement(sa, &i, &tmp);
            VariantCopyInd(&item, &tmp);
            VariantClear(&tmp);
        }
        out.push_back(item);
    }
    VariantClear(&v);
    return out;
}

// A zero-based 1-D array of Variant strings. SafeArrayPutElement copies each BSTR, so the
// temporary is cleared right after.
SAFEARRAY* textArray(const std::vector<std::string>& items) {
    SAFEARRAYBOUND b = {static_cast<ULONG>(items.size()), 0};
    SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, 1, &b);
    for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = bstrOf(items[static_cast<size_t>(i)]);
        SafeArrayPutElement(sa, &i, &v);
        VariantClear(&v);
    }
    return sa;
}

// Not reference counted: one static instance lives for the whole process. AddRef and Release
// return constants and never delete it.
class Database final : public IDispatch {
public:
    // DISPIDs 1 to 17, matching the case labels in call(); lookups lowercase the script's name
    // first.
    Database() {
        names_ = {{L"open", 1},    {L"query", 2},          {L"exec", 3},    {L"begin", 4},
                  {L"commit", 5},  {L"rollback", 6},       {L"lastid", 7},  {L"changes", 8},
                  {L"columns", 9}, {L"types", 10},         {L"tables", 11}, {L"origins", 12},
                  {L"close", 13},  {L"intransaction", 14}, {L"ansi89", 15}, {L"translate", 16},
                  {L"flags", 17}};
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            auto it = names_.find(lower(names[i]));
            if (it == names_.end()) {
                ids[i] = DISPID_UNKNOWN;
                hr = DISP_E_UNKNOWNNAME;
            } else
                ids[i] = it->second;
        }
        return hr;
    }
    // A failure recorded by call() wins over its HRESULT. It is noted in g_notedNumber and
    // g_notedText, so an unhandled error still gets its text in the errors file, and it is raised
    // as DISP_E_EXCEPTION with the Jet number and text.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p,
                                     VARIANT* result, EXCEPINFO* ei, UINT*) override {
        VARIANT dummy;
        VariantInit(&dummy);
        DbError failure{0, {}};
        HRESULT hr = call(id, flags, p, result ? result : &dummy, failure);
        VariantClear(&dummy);
        if (failure.code != 0) {
            std::wstring text = fromUtf8(failure.text);
            g_notedNumber = failure.code;
            g_notedText = text;
            if (ei) {
                ZeroMemory(ei, sizeof *ei);
                ei->scode = failure.code;
                ei->bstrDescription =
                    SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                ei->bstrSource = SysAllocString(L"Microsoft JET Database Engine");
            }
            return DISP_E_EXCEPTION;
        }
        return hr;
    }

private:
    // True when a database is open; otherwise records the closed-object error for Invoke to raise.
    bool need(DbError& failure) {
        if (g_db)
            return true;
        failure = {static_cast<long>(0x800A0E78),
                   "Operation is not allowed when the object is closed. (no database is open)"};
        return false;
    }

    // Prepares the statement with its parameters bound; null on failure.
    sqlite3_stmt* prepare(DISPPARAMS* p, DbError& failure, std::string& sql) {
        // Every failure sets failure and returns null; on success the caller owns the statement
        // and must finalize it.
        if (!need(failure))
            return nullptr;
        // The Access text is kept in sql so that error messages quote the statement as the page
        // wrote it.
        sql = toUtf8(argText(p, 0).c_str());
        std::string translated, why;
        zolvent::accesssql::Options options;
        options.ansi89Wildcards = ansi89_;
        // A translation failure whose message starts with "No value given" keeps Jet's
        // missing-parameter number; every other one is a syntax error.
        if (!zolvent::accesssql::translate(sql, translated, why, options)) {
            failure = {why.find("No value given") == 0 ? kJetNoValue : kJetSyntax,
                       why + " (in: " + sql + ")"};
            return nullptr;
        }
        sqlite3_stmt* st = nullptr;
        // sqlite3_prepare_v2 compiles only the first statement, and the tail pointer is not asked
        // for, so text after the first statement is ignored.
        const int rc = sqlite3_prepare_v2(g_db, translated.c_str(),
                                          static_cast<int>(translated.size()), &st, nullptr);
        if (rc != SQLITE_OK) {
            failure = jetError(sqlite3_extended_errcode(g_db), sqlite3_errmsg(g_db), sql);
            sqlite3_finalize(st);
            return nullptr;
        }
        // Text with no statement in it, such as blanks or a comment alone, prepares successfully
        // with a null statement.
        if (!st) {
            failure = {kJetSyntax, "Invalid SQL statement; expected 'DELETE', 'INSERT', "
                                   "'PROCEDURE', 'SELECT', or 'UPDATE'. (empty)"};
            return nullptr;
        }
        std::vector<VARIANT> params;
        // The parameter array is the second script argument, which sits at rgvarg[cArgs - 2]
        // because arguments are stored reversed.
        if (p && p->cArgs > 1)
            params = arrayItems(&p->rgvarg[p->cArgs - 2]);
        const int wanted = sqlite3_bind_parameter_count(st);
        bool ok = true;
        // The counts must match exactly. Example: "WHERE a = ? AND b = ?" with Array(1) fails with
        // "2 ? in: ..., 1 given", and Array(1, 2, 3) fails as too many.
        if (static_cast<int>(params.size()) < wanted) {
            failure = {kJetNoValue, "No value given for one or more required parameters. (" +
                                        std::to_string(wanted) + " ? in: " + sql + ", " +
                                        std::to_string(params.size()) + " given)"};
            ok = false;
        } else if (static_cast<int>(params.size()) > wanted) {
            failure = {static_cast<long>(0x800A0BB9),
                       "Too many parameters: " + std::to_string(params.size()) + " given for " +
                           std::to_string(wanted) + " ? in: " + sql};
            ok = false;
        }
        // SQLite numbers parameters from 1, while the array is 0-based.
        for (int i = 0; ok && i < wanted; ++i) {
            std::string why2;
            if (!bindValue(st, i + 1, &params[static_cast<size_t>(i)], why2)) {
                failure = {kJetMismatch, "Data type mismatch in criteria expression. (parameter " +
                                             std::to_string(i + 1) + ": " + why2 + ")"};
                ok = false;
            }
        }
        // The copies from arrayItems are released whether or not binding succeeded.
        for (auto& v : params)
            VariantClear(&v);
        if (!ok) {
            sqlite3_finalize(st);
            return nullptr;
        }
        return st;
    }

    // Runs fixed SQL with sqlite3_exec, which executes every statement in the text. SQLite's error
    // message is preferred over the bare result code.
    bool simple(const char* sql, DbError& failure) {
        if (!need(failure))
            return false;
        char* err = nullptr;
        const int rc = sqlite3_exec(g_db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            failure = {kJetGeneric, std::string(err ? err : sqlite3_errstr(rc)) + " (" + sql + ")"};
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    HRESULT call(DISPID id, WORD flags, DISPPARAMS* p, VARIANT* result, DbError& failure) {
        switch (id) {
        // Open with the path already open does nothing, even mid-transaction. Any other path
        // closes the current file first, rolling back its open transaction.
        case 1: { // Open
            const std::wstring path = argText(p, 0);
            if (g_db && path == g_dbPath)
                return S_OK;
            closeDatabase();
            const std::string utf8 = toUtf8(path.c_str());
            if (sqlite3_open_v2(utf8.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                nullptr) != SQLITE_OK) {
                // A failed open can still leave a handle, which is why it is closed again after
                // the message is taken from it.
                failure = {kJetGeneric, "Could not find file '" + utf8 + "'. (" +
                                            (g_db ? sqlite3_errmsg(g_db) : "") + ")"};
                closeDatabase();
                return S_OK;
            }
            g_dbPath = path;
            // Extended result codes let jetError tell primary-key, unique, NOT NULL and CHECK
            // failures apart.
            sqlite3_extended_result_codes(g_db, 1);
            // The collation and functions must be registered before any statement that uses them
            // is prepared.
            zolvent::accesssql::registerFunctions(g_db);
            // File locks cost about ten times the work under Wine: one process holds the file.
            // The journal stays on disk, so a process ended mid-transaction keeps only what was
            // committed.
            simple("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=TRUNCATE; PRAGMA "
                   "synchronous=OFF; PRAGMA mmap_size=1073741824;",
                   failure);
            return S_OK;
        }
        // Query: the column metadata of this statement replaces the previous query's, even when no
        // row follows.
        case 2: { // Query
            std::string sql;
            sqlite3_stmt* st = prepare(p, failure, sql);
            if (!st)
                return S_OK;
            const int n = sqlite3_column_count(st);
            columns_.assign(static_cast<size_t>(n), {});
            types_.assign(static_cast<size_t>(n), {});
            tables_.assign(static_cast<size_t>(n), {});
            origins_.assign(static_cast<size_t>(n), {});
            flags_.assign(static_cast<size_t>(n), {});
            std::vector<ColKind> kinds(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                const char* name = sqlite3_column_name(st, c);
                const char* decl = sqlite3_column_decltype(st, c);
                // Table and origin names are null for a computed column, so Tables and Origins
                // report an empty string for it and Flags stays empty.
                const char* table = sqlite3_column_table_name(st, c);
                const char* origin = sqlite3_column_origin_name(st, c);
                columns_[static_cast<size_t>(c)] = name ? name : "";
                types_[static_cast<size_t>(c)] = decl ? decl : "";
                tables_[static_cast<size_t>(c)] = table ? table : "";
                origins_[static_cast<size_t>(c)] = origin ? origin : "";
                kinds[static_cast<size_t>(c)] = kindOfDecl(decl);
                int notNull = 0, primary = 0, autoinc = 0;
                // Flags combine "A", "K" and "R" in that order. For example, an AutoNumber primary
                // key gives "AK" or "AKR".
                if (table && origin &&
                    sqlite3_table_column_metadata(g_db, sqlite3_column_database_name(st, c), table,
                                                  origin, nullptr, nullptr, &notNull, &primary,
                                                  &autoinc) == SQLITE_OK)
                    flags_[static_cast<size_t>(c)] = std::string(autoinc ? "A" : "") +
                                                     (primary ? "K" : "") + (notNull ? "R" : "");
            }
            std::vector<VARIANT> cells;
            // ADO's MaxRecords: the rows beyond it are not read at all.
            const long most = p && p->cArgs > 2 ? argLong(p, 2, 0) : 0;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // Checked before storing each stepped row. Example: most 2 with 3 columns stops at
                // the third row, once 6 cells are held. rc is set to SQLITE_DONE so the early stop
                // is not taken for an error.
                if (most > 0 && n > 0 && cells.size() >= static_cast<size_t>(most) * static_cast<size_t>(n)) {
                    rc = SQLITE_DONE;
                    break;
                }
                for (int c = 0; c < n; ++c) {
                    cells.emplace_back();
                    cellValue(st, c, kinds[static_cast<size_t>(c)], &cells.back());
                }
            }
            // A step error discards every cell read so far and raises the translated error.
            if (rc != SQLITE_DONE) {
                failure = jetError(sqlite3_extended_errcode(g_db), sqlite3_errmsg(g_db), sql);
                for (auto& v : cells)
                    VariantClear(&v);
                sqlite3_finalize(st);
                return S_OK;
            }
            sqlite3_finalize(st);
            const LONG rows = n == 0 ? 0 : static_cast<LONG>(cells.size() / static_cast<size_t>(n));
            // No rows leaves result untouched, so the script receives Empty rather than an empty
            // array.
            if (rows == 0)
                return S_OK; // Empty
            // Bounds and indices both left to right: (column, row), as GetRows gives them.
            SAFEARRAYBOUND b[2] = {{static_cast<ULONG>(n), 0}, {static_cast<ULONG>(rows), 0}};
            // The first bound is the column dimension and the second the row dimension, so the
            // script indexes the result as rows(column, row).
            SAFEARRAY* sa = SafeArrayCreate(VT_VARIANT, 2, b);
            for (LONG r = 0; r < rows; ++r)
                for (LONG c = 0; c < n; ++c) {
                    LONG idx[2] = {c, r};
                    VARIANT& v = cells[static_cast<size_t>(r) * static_cast<size_t>(n) +
                                       static_cast<size_t>(c)];
                    // SafeArrayPutElement copies the cell, so the row-major source cell is cleared
                    // at once.
                    SafeArrayPutElement(sa, idx, &v);
                    VariantClear(&v);
                }
            result->vt = VT_ARRAY | VT_VARIANT;
            result->parray = sa;
            return S_OK;
        }
        // Exec runs the statement to completion and discards any rows it returns.
        case 3: { // Exec
            std::string sql;
            sqlite3_stmt* st = prepare(p, failure, sql);
            if (!st)
                return S_OK;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                failure = jetError(sqlite3_extended_errcode(g_db), sqlite3_errmsg(g_db), sql);
                sqlite3_finalize(st);
                return S_OK;
            }
            sqlite3_finalize(st);
            // sqlite3_changes counts rows changed by the most recent INSERT, UPDATE or DELETE. For
            // other statements it still gives that earlier count.
            result->vt = VT_I4;
            result->lVal = sqlite3_changes(g_db);
            return S_OK;
        }
        // Begin refuses nesting, because SQLite has no nested BEGIN. With no database open,
        // simple() records the same closed-object error that need() did.
        case 4:
            if (need(failure) && !sqlite3_get_autocommit(g_db)) {
                failure = {static_cast<long>(0x800A0CB3),
                           "Nested transactions are not supported by the test engine."};
                return S_OK;
            }
            simple("BEGIN", failure);
            return S_OK;
        // Commit and Rollback need an active transaction; autocommit mode means there is none.
        case 5:
        case 6:
            if (need(failure) && sqlite3_get_autocommit(g_db)) {
                failure = {static_cast<long>(0x800A0CB3), "No transaction is active."};
                return S_OK;
            }
            simple(id == 5 ? "COMMIT" : "ROLLBACK", failure);
            return S_OK;
        case 7:
            if (!need(failure))
                return S_OK;
            result->vt = VT_I4;
            // The 64-bit row id is cut to 32 bits for the Long result.
            result->lVal = static_cast<LONG>(sqlite3_last_insert_rowid(g_db));
            return S_OK;
        case 8:
            if (!need(failure))
                return S_OK;
            result->vt = VT_I4;
            result->lVal = sqlite3_changes(g_db);
            return S_OK;
        // Columns, Types, Tables, Origins and Flags return the arrays kept from the last Query.
        // Before any Query they are empty arrays, not Empty.
        case 9:
        case 10:
        case 11:
        case 12:
        case 17: {
            const std::vector<std::string>& items = id == 9    ? columns_
                                                    : id == 10 ? types_
                                                    : id == 11 ? tables_
                                                    : id == 12 ? origins_
                                                               : flags_;
            result->vt = VT_ARRAY | VT_VARIANT;
            result->parray = textArray(items);
            return S_OK;
        }
        // Close with an open transaction rolls it back, as closeDatabase does.
        case 13:
            closeDatabase();
            return S_OK;
        // False when no database is open rather than an error.
        case 14:
            result->vt = VT_BOOL;
            result->boolVal =
                (g_db && !sqlite3_get_autocommit(g_db)) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        // Setting Ansi89 affects only statements translated afterwards, in prepare and Translate.
        case 15:
            if (flags & DISPATCH_PROPERTYPUT) {
                ansi89_ = argLong(p, 0, 0) != 0;
                return S_OK;
            }
            result->vt = VT_BOOL;
            result->boolVal = ansi89_ ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        // Translate needs no open database. A failure is raised with the syntax code and the
        // reason as translate gave it.
        case 16: {
            const std::string sql = toUtf8(argText(p, 0).c_str());
            std::string translated, why;
            zolvent::accesssql::Options options;
            options.ansi89Wildcards = ansi89_;
            if (!zolvent::accesssql::translate(sql, translated, why, options)) {
                failure = {kJetSyntax, why};
                return S_OK;
            }
            result->vt = VT_BSTR;
            result->bstrVal = bstrOf(translated);
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    std::map<std::wstring, DISPID> names_;
    // Metadata of the last Query, one entry per result column, read by the array properties.
    std::vector<std::string> columns_, types_, tables_, origins_, flags_;
    bool ansi89_ = false;
};

// Files are written here because ExitProcess runs no destructors. Closing the database rolls back
// an open transaction, so a page that never commits leaves the file unchanged.
void exitNow(int code) {
    flushOutputs();
    closeDatabase();
    ExitProcess(static_cast<UINT>(code));
}

class Host : public DispatchBase {
public:
    Host() {
        names_ = {{L"write", 1}, {L"quit", 2}, {L"readtext", 3}, {L"writetext", 4}, {L"newlist", 5},
                  {L"echo", 6}, {L"fileexists", 7}, {L"noteerror", 8}, {L"clearbody", 9}, {L"wrap", 10}, {L"codeof", 11}, {L"charof", 12}, {L"lower", 13}, {L"upper", 14}};
    }

protected:
    // The dispatch flags are ignored, so each member answers a call, a read and an assignment
    // alike.
    HRESULT call(DISPID id, WORD, DISPPARAMS* p, VARIANT* result) override {
        switch (id) {
        // Write text, codepage. The code page defaults to 1252, which uses to1252's '?'
        // replacement. Any other page goes through WideCharToMultiByte: with 65001, U+00E9 becomes
        // two bytes. A code page the system rejects gives E_INVALIDARG, and empty text writes
        // nothing.
        case 1: {
            std::wstring text = argText(p, 0);
            UINT cp = static_cast<UINT>(argLong(p, 1, 1252));
            if (text.empty()) return S_OK;
            if (cp == 1252) {
                g_body += to1252(text);
                return S_OK;
            }
            int n = static_cast<int>(text.size());
            int len = WideCharToMultiByte(cp, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
            if (len <= 0) return E_INVALIDARG;
            std::string bytes(len, '\0');
            WideCharToMultiByte(cp, 0, text.data(), n, bytes.data(), len, nullptr, nullptr);
            g_body += bytes;
            return S_OK;
        }
        // exitNow never returns, so a Quit ends the script and flushes the body at once.
        case 2:
            exitNow(static_cast<int>(argLong(p, 0, 0)));
            return S_OK;
        // A missing file returns Empty. A file whose first byte is 0xEF loses its first three
        // bytes as a UTF-8 byte order mark before decoding.
        case 3: {
            std::string data;
            if (!readFile(argText(p, 0), data)) return S_OK; // Empty
            if (data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF) data.erase(0, 3);
            std::wstring w = fromUtf8(data);
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
            return S_OK;
        }
        // The path is argument 0 and the text argument 1. A failed write or rename surfaces to the
        // script as an E_FAIL error.
        case 4: {
            std::wstring text = argText(p, 1);
            if (!writeFile(argText(p, 0), toUtf8(text.c_str(), static_cast<int>(text.size())))) return E_FAIL;
            return S_OK;
        }
        // The new list's single reference passes to the script, which frees it with its last
        // reference.
        case 5:
            result->vt = VT_DISPATCH;
            result->pdispVal = new List();
            return S_OK;
        case 6:
            fprintf(stderr, "%s\n", toUtf8(argText(p, 0).c_str()).c_str());
            return S_OK;
        // True only for an existing file; a directory counts as absent.
        case 7: {
            DWORD a = GetFileAttributesW(argText(p, 0).c_str());
            result->vt = VT_BOOL;
            result->boolVal = (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        // The noted text is used only if the next reported error comes without its own
        // description.
        case 8:
            g_notedNumber = argLong(p, 0, 0);
            g_notedText = argText(p, 1);
            return S_OK;
        case 9:
            g_body.clear();
            return S_OK;
        // The layout is lowercased so alias names match the proxy's lowercased lookup. The proxy
        // takes its own reference, so obj is cleared here.
        case 10: {
            VARIANT obj;
            if (FAILED(argAt(p, 0, &obj))) return DISP_E_BADPARAMCOUNT;
            if (obj.vt != VT_DISPATCH || !obj.pdispVal) { VariantClear(&obj); return DISP_E_TYPEMISMATCH; }
            result->vt = VT_DISPATCH;
            result->pdispVal = new Proxy(obj.pdispVal, lower(argText(p, 1)));
            VariantClear(&obj);
            return S_OK;
        }
        // CodeOf returns the first UTF-16 unit as 0 to 65535, for example 8364 for U+20AC. An
        // empty string is an error.
        case 11: {
            std::wstring t = argText(p, 0);
            if (t.empty()) return E_INVALIDARG;
            result->vt = VT_I4;
            result->lVal = static_cast<long>(static_cast<unsigned short>(t[0]));
            return S_OK;
        }
        // CharOf accepts -32768 to 65535 and keeps the low 16 bits, so -1 gives U+FFFF.
        case 12: {
            long code = argLong(p, 0, -1);
            if (code < -32768 || code > 65535) return E_INVALIDARG;
            wchar_t c = static_cast<wchar_t>(code & 0xFFFF);
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringLen(&c, 1);
            return S_OK;
        }
        // Lower (13) and Upper (14) convert in place with CharLowerBuffW or CharUpperBuffW; empty
        // input returns an empty string.
        case 13:
        case 14: {
            std::wstring t = argText(p, 0);
            if (!t.empty()) {
                if (id == 13) CharLowerBuffW(t.data(), static_cast<DWORD>(t.size()));
                else CharUpperBuffW(t.data(), static_cast<DWORD>(t.size()));
            }
            result->vt = VT_BSTR;
            result->bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

// Lives on run's stack for the engine's whole use. AddRef and Release return constants, so the
// engine's references never free it.
class Site : public IActiveScriptSite {
public:
    Site(IDispatch* host, IDispatch* db) : host_(host), db_(db) {}
    // Set by any error the page did not handle, and by a parse failure. run returns 2 when it is
    // set.
    bool failed = false;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) { *ppv = static_cast<IActiveScriptSite*>(this); AddRef(); return S_OK; }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Reports the US English locale (0x0409) to the engine, whatever the system's settings.
    HRESULT STDMETHODCALLTYPE GetLCID(LCID* lcid) override { *lcid = 0x0409; return S_OK; }
    // The item names are matched case-blind. Only the object is supplied, never type information,
    // so the engine binds the items' members by name.
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unk, ITypeInfo** ti) override {
        if (ti) *ti = nullptr;
        if (unk) *unk = nullptr;
        IDispatch* item = lower(name) == L"zxhost" ? host_ : lower(name) == L"zxdb" ? db_ : nullptr;
        if (!item) return TYPE_E_ELEMENTNOTFOUND;
        if ((mask & SCRIPTINFO_IUNKNOWN) && unk) { item->AddRef(); *unk = item; }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* err) override {
        failed = true;
        DWORD ctx = 0;
        ULONG line = 0;
        LONG col = 0;
        err->GetSourcePosition(&ctx, &line, &col);
        EXCEPINFO ei;
        ZeroMemory(&ei, sizeof ei);
        err->GetExceptionInfo(&ei);
        // Some engines fill the exception fields lazily; the deferred callback must run before
        // scode and the description are read.
        if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
        // The code comes from scode, or from the 16-bit wCode when scode is zero.
        long code = ei.scode ? ei.scode : static_cast<long>(ei.wCode);
        std::wstring text = ei.bstrDescription ? std::wstring(ei.bstrDescription) : std::wstring();
        // A raised error with no description of its own takes the noted text, when its number
        // matches in full or in the low 16 bits.
        if (text.empty() && g_notedNumber != 0 && (code == g_notedNumber || (code & 0xFFFF) == (g_notedNumber & 0xFFFF)))
            text = g_notedText;
        // Tabs and line breaks become spaces so each error stays one line with exactly five
        // tab-separated fields.
        for (auto& c : text) if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
        bool nested = g_proxyDepth > 0;
        char head[80];
        // The engine's line is 0-based and the file's is 1-based, hence line + 1. The code prints
        // as eight hex digits: kJetGeneric prints as 80004005.
        snprintf(head, sizeof head, "%d\t%lu\t%ld\t%08lX\t", g_scriptIndex, static_cast<unsigned long>(line + 1),
                 static_cast<long>(col), static_cast<unsigned long>(code));
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        // Inside a proxied call the error is returned to the calling page rather than recorded.
        // E_FAIL ends the inner script call, and failed is cleared so the run is not marked as
        // failed.
        if (nested) {
            // Not handled here: the error goes back to the calling script as its own.
            g_nestedErrors += head + toUtf8(text.c_str()) + "\n";
            g_nestedCode = code;
            g_nestedText = text;
            failed = false;
            return E_FAIL;
        }
        // An error the page does not handle is written after the nested lines that led to it.
        g_errors += g_nestedErrors + head + toUtf8(text.c_str()) + "\n";
        g_nestedErrors.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

private:
    IDispatch* host_;
    IDispatch* db_;
};

// Wine's engine finds every name of a script (variables, functions, then its built-in
// functions) by comparing it with each global name in turn through the C library's
// _wcsicmp, which takes the thread's locale on every call: a page with a few hundred global
// names spends most of its time there, where IIS's engine binds names once. The engine's
// import of _wcsicmp is pointed at this comparison, which gives the same answer as the
// C locale's (the host never changes locale): ASCII letters fold, nothing else does.
int __cdecl asciiWcsicmp(const wchar_t* a, const wchar_t* b) {
    // A null argument compares as unequal to everything.
    if (!a || !b) return 0x7fffffff;
    for (;; ++a, ++b) {
        unsigned c1 = static_cast<unsigned short>(*a);
        unsigned c2 = static_cast<unsigned short>(*b);
        // In unsigned arithmetic, c - 'A' < 26 holds only for 'A' to 'Z': 'a' gives 32, and '@'
        // wraps to a huge value. Only uppercase ASCII gains 32.
        if (c1 - 'A' < 26u) c1 += 32;
        if (c2 - 'A' < 26u) c2 += 32;
        // Returns the difference at the first mismatch, or 0 when both strings end together.
        if (c1 != c2 || c1 == 0) return static_cast<int>(c1) - static_cast<int>(c2);
    }
}

// Points the engine's imported _wcsicmp at asciiWcsicmp; false when it is not found.
bool speedUpNameLookup() {
    // Finds the engine only if it is already loaded, which is why run calls this after
    // CoCreateInstance.
    HMODULE engine = GetModuleHandleW(L"vbscript.dll");
    if (!engine) return false;
    auto* base = reinterpret_cast<BYTE*>(engine);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    // Walks the import descriptors until the one whose Name is zero.
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        // Without the name table the imports cannot be matched by name.
        if (!imp->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal carry no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<const char*>(byName->Name), "_wcsicmp") != 0) continue;
            DWORD old = 0;
            // The import slots are normally read-only, so the page is made writable for the single
            // pointer store and then restored.
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&asciiWcsicmp);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

// Returns 0 when the script finished, 2 after a reported error, or 3 when the file, the engine or
// its parse interface cannot be had. Only in the case of 3 is the error line written here.
int run(bool execute, const std::wstring& scriptPath) {
    std::string source;
    if (!readFile(scriptPath, source)) {
        g_errors += std::to_string(g_scriptIndex) + "\t0\t0\t00000000\tcannot read the script file\n";
        return 3;
    }
    // A first byte 0xEF drops three bytes as a UTF-8 byte order mark.
    if (source.size() >= 3 && static_cast<unsigned char>(source[0]) == 0xEF) source.erase(0, 3);
    std::wstring code = fromUtf8(source);

    IActiveScript* engine = nullptr;
    if (FAILED(CoCreateInstance(kClsidVBScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, reinterpret_cast<void**>(&engine)))) {
        g_errors += std::to_string(g_scriptIndex) + "\t0\t0\t00000000\tthe VBScript engine cannot be created\n";
        return 3;
    }
    // The static initialiser patches the engine only once per process, on the first run; later
    // engines in check mode share the already loaded DLL.
    static const bool fastNames = speedUpNameLookup();
    (void)fastNames;
    IActiveScriptParse64* parse = nullptr;
    if (FAILED(engine->QueryInterface(kIidParse64, reinterpret_cast<void**>(&parse)))) {
        g_errors += std::to_string(g_scriptIndex) + "\t0\t0\t00000000\tthe VBScript engine has no IActiveScriptParse64\n";
        return 3;
    }
    // The host item starts with one reference, which the engine's references add to.
    Host* host = new Host();
    // One database object for the process: the opened file and the last query's metadata outlive
    // the engine.
    static Database database;
    Site site(host, &database);
    parse->InitNew();
    engine->SetScriptSite(&site);
    if (execute) {
        // SCRIPTITEM_GLOBALMEMBERS lets the page call Write or NewList without the ZxHost prefix.
        // ZxDb is reachable only by its name.
        engine->AddNamedItem(L"ZxHost", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS);
        engine->AddNamedItem(L"ZxDb", SCRIPTITEM_ISVISIBLE);
        // Starting the engine before parsing makes ParseScriptText run the code at once. In check
        // mode the engine is never started, so the text is compiled only.
        engine->SetScriptState(SCRIPTSTATE_STARTED);
    }
    EXCEPINFO ei;
    ZeroMemory(&ei, sizeof ei);
    HRESULT hr = parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
    // The engine failed without calling OnScriptError, so a line with position 0 is recorded
    // instead.
    if (FAILED(hr) && !site.failed) {
        char head[80];
        snprintf(head, sizeof head, "%d\t0\t0\t%08lX\t", g_scriptIndex, static_cast<unsigned long>(hr));
        g_errors += std::string(head) + "the engine refused the script\n";
        site.failed = true;
    }
    // Calls the page's Zx_AfterError when it defines one; its result and any failure are ignored.
    if (execute && site.failed) {
        // The page stopped on an error; let the emulation save what the request changed.
        IDispatch* global = nullptr;
        if (SUCCEEDED(engine->GetScriptDispatch(nullptr, &global)) && global) {
            LPOLESTR name = const_cast<LPOLESTR>(L"Zx_AfterError");
            DISPID id;
            if (SUCCEEDED(global->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) {
                DISPPARAMS none = {nullptr, nullptr, 0, 0};
                VARIANT r;
                VariantInit(&r);
                global->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr);
                VariantClear(&r);
            }
            global->Release();
        }
    }
    // A script that stopped on an error still exits with 2 after Zx_AfterError has run.
    return site.failed ? 2 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 3;
    std::wstring mode = argv[1];
    // Idle mode reads and discards standard input until end of file, and starts neither COM nor an
    // engine.
    if (mode == L"idle") {
        // Kept running by a server while it serves pages: Wine stays started. Ends when its
        // input is closed.
        char buf[256];
        DWORD n = 0;
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        while (ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0) {
        }
        return 0;
    }
    // The script engine and the objects it calls all run on this one apartment thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (mode == L"run" && argc == 5) {
        g_bodyPath = argv[3];
        g_errorsPath = argv[4];
        // run mode: exitNow writes the body and errors files and ends the process with run's code.
        exitNow(run(true, argv[2]));
    }
    if (mode == L"check" && argc >= 3) {
        g_errorsPath = argv[2];
        int worst = 0;
        // Each script gets its index and a fresh engine. The exit code is the worst result over
        // all of them.
        for (int i = 3; i < argc; ++i) {
            g_scriptIndex = i - 3;
            int rc = run(false, argv[i]);
            if (rc > worst) worst = rc;
        }
        exitNow(worst);
    }
    fprintf(stderr, "usage: vbshost run <script> <body-out> <errors-out> | vbshost check <errors-out> <script>... | vbshost idle\n");
    return 3;
}
