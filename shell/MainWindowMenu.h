#pragma once

#include "MainWindowTools.h"

#include <string_view>

namespace amb::shell {

// What the main window shows of its tools and where: the menus of its bar,
// the menu lock, and each menu's tools with their captions and
// descriptions. The names and keys of the tools are common's
// (kMainWindowTools), which the kinds table is checked against; a tool here
// runs the key that table gives its name.

// A menu of the bar: the tool that opens it, its caption and description,
// and the popup it opens with that popup's caption.
struct BarMenu
{
    std::string_view name;
    std::string_view caption;
    std::string_view description;
    std::string_view popup;
    std::string_view popupCaption;
};

inline constexpr BarMenu kBarMenus[] = {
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

// A tool of a menu: the popup it is in, its name, caption and description.
struct MenuTool
{
    std::string_view popup;
    std::string_view name;
    std::string_view caption;
    std::string_view description;
};

// The menus' tools in menu order. The entry without a name marks where the
// document kinds' tools go, one for each kind of the kinds table.
inline constexpr MenuTool kMenuTools[] = {
    {"File", "BEsci", "&Esci", "Esci da AmbrivoV"},
    {"Tabelle", "BAttivita", "&Attività", "Tabella Attività"},
    {"Tabelle", "BBanche", "&Banche", "Tabella Banche"},
    {"Tabelle", "BCauDoc", "Causali D&ocumenti", "Tabella Causali Documenti"},
    {"Tabelle", "BIVA", "Codici e Ali&q. I.V.A.", "Tabella Codici e Aliquote I.V.A."},
    {"Tabelle", "BDepositi", "&Depositi", "Tabella Depositi"},
    {"Tabelle", "BEsercizio", "&Esercizio Azienda", "Tabella Esercizio Azienda"},
    {"Tabelle", "BLoc", "Località &Geografiche", "Tabella Località Geografiche"},
    {"Tabelle", "BModPag", "Modalità di Pagame&nto", "Tabella Modalità di Pagamento"},
    {"Tabelle", "BSettMerc", "&Settori Merceologici", "Tabella Settori Merceologici"},
    {"Tabelle", "BTipiPag", "Tipi &Pagamento", "Tabella Tipi Pagemnto"},
    {"Tabelle", "BUM", "&Unità di Misura", "Tabella Unità di Misura"},
    {"Tabelle", "BValute", "&Valute", "Tabella Valute"},
    {"Tabelle", "BZone", "&Zone", "Tabella Zone"},
    {"Tabelle", "BCatAge", "Categoria Agen&ti", "Tabella Categorie Agenti"},
    {"Tabelle", "BCatArt", "Categoria Artico&li", "Tabella Categorie Articoli"},
    {"Tabelle", "BCatCli", "Categoria &Clienti", "Tabella Categoria Clienti"},
    {"Tabelle", "BCatFor", "Categoria &Fornitori", "Tabella Categoria Fornitori"},
    {"Tabelle", "BCatMat", "Categoria Mate&riali", "Tabella Categoria Materiali"},
    {"Tabelle", "BCatSer", "Categoria Serv&izi", ""},
    {"Anagrafiche", "BAzienda", "A&zienda", "Anagrafica Azienda"},
    {"Anagrafiche", "BAgenti", "&Agenti", "Anagrafica Agenti"},
    {"Anagrafiche", "BArticoli", "A&rticoli", "Anagrafica Articoli"},
    {"Anagrafiche", "BClienti", "&Clienti", "Anagrafica Clienti"},
    {"Anagrafiche", "BFornitori", "&Fornitori", "Anagrafica Fornitori"},
    {"Anagrafiche", "BListini", "&Listini", "Anagrafica Listini"},
    {"Anagrafiche", "BMateriali", "&Materiali", "Anagrafica Materiali"},
    {"Anagrafiche", "BServizi", "&Servizi", "Anagrafica Servizi"},
    {"Anagrafiche", "BVettori", "&Vettori", "Anagrafica Vettori"},
    {"Magazzino", "BGestGiac", "Gestione G&iacenze", ""},
    {"Magazzino", "BGiacArt", "Situazione Giacenze", "Situazione Giacenze"},
    {"Magazzino", "BCauMag", "&Causali Magazzino", "Causali Magazzino"},
    {"Magazzino", "BMovMaga", "&Movimenti Magazzino", "Movimenti Magazzino"},
    {"Magazzino", "BDDT", "&D.D.T.", "Documento DDT"},
    {"Magazzino", "BDistinta", "Distinta &Base", "Gestione Distinta Base"},
    {"Magazzino", "BRESO", "&Resi da Clienti", "Resi da Clienti"},
    {"Magazzino", "BInventa", "&Inventario", "Inventario Magazzino"},
    {"Magazzino", "BAperGiac", "&Apertura Giacenze", "Apertura Giacenze Articoli"},
    {"Fatturazione", "", "", ""}, // the document kinds' tools
    {"Fatturazione", "BStat", "S&tatistiche", "Grafici Statistici"},
    {"Fatturazione", "BAgRiep", "&Riepilogo Agenti", "Riepilogo Agenti"},
    {"Trelvi", "BORDAC", "Ordini di &Acquisto", "Ordini di Acquisto"},
    {"Trelvi", "BORDVE", "Ordini di &Vendita", "Ordini di Vendita"},
    {"Trelvi", "BPREV", "&Preventivi", "Gestione Preventivi"},
    {"Trelvi", "BSCAD", "Gestione &Scadenziario", "Gestione Scadenziario"},
    {"Utilità", "BCS", "&Client/Server", "Gestione Client/Server"},
    {"Utilità", "BAccessi", "&Accessi", "Gestione Accessi"},
    {"Utilità", "BGestLoc", "Gestione &Bloccaggio", "Gestione Loccaggio Tabelle"},
    {"Utilità", "BGestImm", "&Gestione Immagine", "Gestione delle Immagini"},
    {"Utilità", "BNumeratori", "&Numeratori", "Gestione Numeratori"},
    {"Utilità", "BRicEsercizio", "Imposta &Esercizio", "Imposta l'Esercizio Corrente"},
    {"Utilità", "BImporta", "Importazione &Dati", "Importazione Dati da Ambrivo IV"},
    {"Utilità", "BAUTOCOMP", "A&utocomposizione Documenti", ""},
    {"Utilità", "BSfondo", "Cambia &Sfondo", "Cambio Sfondo alla Finestra"},
    {"Utilità", "BQuorbel", "&Quorbel Home Page", "Visita il sito Quorbel"},
    {"Utilità", "BInfo", "&Informazioni...", "Informazioni sul Prodotto"},
    {"Utilità", "BHELP", "&Help Ambrivo V", "Help di Ambrivo V"},
};

// How many times the bar, its lock and the menus show the tool `name`.
constexpr int timesShown(std::string_view name)
{
    int times = name == kMenuLockTool ? 1 : 0;
    for (const BarMenu &menu : kBarMenus)
        times += menu.name == name ? 1 : 0;
    for (const MenuTool &tool : kMenuTools)
        times += tool.name == name ? 1 : 0;
    return times;
}

// Whether the menu shows each of the main window's own tools once, the
// kinds' tools in one place, and nothing else.
constexpr bool showsEachToolOnce()
{
    for (const MainWindowTool &tool : kMainWindowTools) {
        if (timesShown(tool.name) != 1)
            return false;
    }
    for (const BarMenu &menu : kBarMenus) {
        if (!isMainWindowTool(menu.name))
            return false;
    }
    for (const MenuTool &tool : kMenuTools) {
        if (!tool.name.empty() && !isMainWindowTool(tool.name))
            return false;
    }
    return isMainWindowTool(kMenuLockTool) && timesShown({}) == 1;
}

static_assert(showsEachToolOnce(),
              "the main window's menu (kBarMenus, kMenuLockTool, kMenuTools in shell/MainWindowMenu.h) must show "
              "each tool of kMainWindowTools (common/core/MainWindowTools.h) once, the kinds' tools in one place, and no "
              "other tool: give a new tool its name and key there and its caption here");

} // namespace amb::shell
