#pragma once

#include <string_view>

namespace amb {

// A tool of the main window's menu: the popup it is in, its object name,
// caption and description, and the key the menu runs it by ("" for the
// tools the window handles itself).
struct MainWindowTool
{
    std::string_view popup;
    std::string_view name;
    std::string_view caption;
    std::string_view description;
    std::string_view key;
};

// A menu of the main window's bar: the tool that opens it, its caption and
// description, and the popup it opens with that popup's caption.
struct MainWindowMenu
{
    std::string_view name;
    std::string_view caption;
    std::string_view description;
    std::string_view popup;
    std::string_view popupCaption;
};

inline constexpr MainWindowMenu kMainWindowMenus[] = {
    {"MFile", "&File", "Menu File", "File", "File"},
    {"MTabelle", "&Tabelle", "Menu Tabelle", "Tabelle", "Tabelle"},
    {"BAnag", "&Anagrafiche", "", "Anagrafiche", "Anagrafiche"},
    {"Magazzino", "&Magazzino", "Menù Magazzino", "Magazzino", "Magazzino"},
    {"Fatturazione", "Fattu&ra", "Menù Fatturazione", "Fatturazione", "Fattura"},
    {"Pagamenti", "&Trelvi", "Menù Trelvi", "Trelvi", "Trelvi"},
    {"MUtilità", "&Utilità", "", "Utilità", "Utilità"},
};

// The tool of the bar's last entry, which locks the menus.
inline constexpr std::string_view kMenuLockTool = "MBlocca";

// The main window's own tools, in menu order. The entry without a name marks
// where the document kinds' tools go, one for each kind of the kinds table,
// which is checked against these while compiling: no kind may take one of
// their names or keys.
inline constexpr MainWindowTool kMainWindowTools[] = {
    {"File", "BEsci", "&Esci", "Esci da AmbrivoV", ""},
    {"Tabelle", "BAttivita", "&Attività", "Tabella Attività", "attività"},
    {"Tabelle", "BBanche", "&Banche", "Tabella Banche", "banche"},
    {"Tabelle", "BCauDoc", "Causali D&ocumenti", "Tabella Causali Documenti", "caudocumenti"},
    {"Tabelle", "BIVA", "Codici e Ali&q. I.V.A.", "Tabella Codici e Aliquote I.V.A.", "aliva"},
    {"Tabelle", "BDepositi", "&Depositi", "Tabella Depositi", "depositi"},
    {"Tabelle", "BEsercizio", "&Esercizio Azienda", "Tabella Esercizio Azienda", "esercizio"},
    {"Tabelle", "BLoc", "Località &Geografiche", "Tabella Località Geografiche", "località"},
    {"Tabelle", "BModPag", "Modalità di Pagame&nto", "Tabella Modalità di Pagamento", "modpaga"},
    {"Tabelle", "BSettMerc", "&Settori Merceologici", "Tabella Settori Merceologici", "settmerc"},
    {"Tabelle", "BTipiPag", "Tipi &Pagamento", "Tabella Tipi Pagemnto", "tipopag"},
    {"Tabelle", "BUM", "&Unità di Misura", "Tabella Unità di Misura", "unità"},
    {"Tabelle", "BValute", "&Valute", "Tabella Valute", "valute"},
    {"Tabelle", "BZone", "&Zone", "Tabella Zone", "zone"},
    {"Tabelle", "BCatAge", "Categoria Agen&ti", "Tabella Categorie Agenti", "catagenti"},
    {"Tabelle", "BCatArt", "Categoria Artico&li", "Tabella Categorie Articoli", "catarticoli"},
    {"Tabelle", "BCatCli", "Categoria &Clienti", "Tabella Categoria Clienti", "catclienti"},
    {"Tabelle", "BCatFor", "Categoria &Fornitori", "Tabella Categoria Fornitori", "catfornitori"},
    {"Tabelle", "BCatMat", "Categoria Mate&riali", "Tabella Categoria Materiali", "catmateriali"},
    {"Tabelle", "BCatSer", "Categoria Serv&izi", "", "catservizi"},
    {"Anagrafiche", "BAzienda", "A&zienda", "Anagrafica Azienda", "azienda"},
    {"Anagrafiche", "BAgenti", "&Agenti", "Anagrafica Agenti", "agenti"},
    {"Anagrafiche", "BArticoli", "A&rticoli", "Anagrafica Articoli", "articoli"},
    {"Anagrafiche", "BClienti", "&Clienti", "Anagrafica Clienti", "clienti"},
    {"Anagrafiche", "BFornitori", "&Fornitori", "Anagrafica Fornitori", "fornitori"},
    {"Anagrafiche", "BListini", "&Listini", "Anagrafica Listini", "listini"},
    {"Anagrafiche", "BMateriali", "&Materiali", "Anagrafica Materiali", "materiali"},
    {"Anagrafiche", "BServizi", "&Servizi", "Anagrafica Servizi", "servizi"},
    {"Anagrafiche", "BVettori", "&Vettori", "Anagrafica Vettori", "vettori"},
    {"Magazzino", "BGestGiac", "Gestione G&iacenze", "", "gestionegiacenze"},
    {"Magazzino", "BGiacArt", "Situazione Giacenze", "Situazione Giacenze", "giacenzeart"},
    {"Magazzino", "BCauMag", "&Causali Magazzino", "Causali Magazzino", "caumag"},
    {"Magazzino", "BMovMaga", "&Movimenti Magazzino", "Movimenti Magazzino", "movmaga"},
    {"Magazzino", "BDDT", "&D.D.T.", "Documento DDT", "ddt"},
    {"Magazzino", "BDistinta", "Distinta &Base", "Gestione Distinta Base", "distinta"},
    {"Magazzino", "BRESO", "&Resi da Clienti", "Resi da Clienti", "reso"},
    {"Magazzino", "BInventa", "&Inventario", "Inventario Magazzino", "inventario"},
    {"Magazzino", "BAperGiac", "&Apertura Giacenze", "Apertura Giacenze Articoli", "apergiac"},
    {"Fatturazione", "", "", "", ""}, // the document kinds' tools
    {"Fatturazione", "BStat", "S&tatistiche", "Grafici Statistici", "STAT"},
    {"Fatturazione", "BAgRiep", "&Riepilogo Agenti", "Riepilogo Agenti", "riepage"},
    {"Trelvi", "BORDAC", "Ordini di &Acquisto", "Ordini di Acquisto", "ORDAC"},
    {"Trelvi", "BORDVE", "Ordini di &Vendita", "Ordini di Vendita", "ORDVE"},
    {"Trelvi", "BPREV", "&Preventivi", "Gestione Preventivi", "prev"},
    {"Trelvi", "BSCAD", "Gestione &Scadenziario", "Gestione Scadenziario", "SCAD"},
    {"Utilità", "BCS", "&Client/Server", "Gestione Client/Server", "server"},
    {"Utilità", "BAccessi", "&Accessi", "Gestione Accessi", "password"},
    {"Utilità", "BGestLoc", "Gestione &Bloccaggio", "Gestione Loccaggio Tabelle", "gestioneloc"},
    {"Utilità", "BGestImm", "&Gestione Immagine", "Gestione delle Immagini", "gestimm"},
    {"Utilità", "BNumeratori", "&Numeratori", "Gestione Numeratori", "numeratori"},
    {"Utilità", "BRicEsercizio", "Imposta &Esercizio", "Imposta l'Esercizio Corrente", "ricesercizio"},
    {"Utilità", "BImporta", "Importazione &Dati", "Importazione Dati da Ambrivo IV", "importadati"},
    {"Utilità", "BAUTOCOMP", "A&utocomposizione Documenti", "", "AUTOCOMP"},
    {"Utilità", "BSfondo", "Cambia &Sfondo", "Cambio Sfondo alla Finestra", ""},
    {"Utilità", "BQuorbel", "&Quorbel Home Page", "Visita il sito Quorbel", "quorbel"},
    {"Utilità", "BInfo", "&Informazioni...", "Informazioni sul Prodotto", "info"},
    {"Utilità", "BHELP", "&Help Ambrivo V", "Help di Ambrivo V", "aiuto"},
};

// Whether one of the main window's own tools (a menu of its bar, the menu
// lock, a tool of a menu) is named `name`.
constexpr bool isMainWindowTool(std::string_view name)
{
    if (name.empty())
        return false;
    for (const MainWindowMenu &menu : kMainWindowMenus) {
        if (menu.name == name)
            return true;
    }
    for (const MainWindowTool &tool : kMainWindowTools) {
        if (tool.name == name)
            return true;
    }
    return name == kMenuLockTool;
}

} // namespace amb
