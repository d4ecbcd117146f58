#pragma once

#include <array>

namespace zolvent::core {

// The pictures of the program folder's Picture folder, in the order a generated site gets
// them ("Rettangolo.jpg" also goes to the site's root, right after its copy in Picture).
inline constexpr std::array<const char16_t*, 16> kPictures = {
    u"BADDOG.ICO",   u"appunti.png",    u"Avanti.jpg", u"home.jpg",
    u"login.jpg",    u"MyPass.png",     u"ok.png",     u"opzioni.jpg",
    u"password.jpg", u"Precedente.jpg", u"Primo.jpg",  u"Rettangolo.jpg",
    u"Ricerca.jpg",  u"Ultimo.jpg",     u"uscita.png", u"users.png"};

// The documents kept in the program folder, by their path inside it.
inline constexpr std::array<const char16_t*, 5> kDocuments = {
    u"LOG/Istruzioni.pdf",
    u"Log/Manuale_Installazione_IIS.docx",
    u"Log/GuidacompletaconfigurazioneIIS.docx",
    u"Log/Errore.Pdf",
    u"log/Manuale_Laboratorio_ASP_IIS_Access.pdf",
};

// The folders of a program folder.
inline constexpr std::array<const char16_t*, 5> kFolders = {u"Database", u"Database/Backup",
                                                            u"Database/LOG", u"LOG", u"Picture"};

} // namespace zolvent::core
