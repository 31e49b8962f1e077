#pragma once

#include <string_view>

namespace amb {

// A tool of the main window as the rules of the menu see it: its object
// name, and the key its menu entry runs ("" for a tool the window handles
// itself: a menu of its bar, the menu lock, the exit and the background).
// What the user reads of a tool and where it stands are the shell's
// (shell/MainWindowMenu.h).
struct MainWindowTool
{
    std::string_view name;
    std::string_view key;
};

// The main window's own tools: the menus of its bar and its menu lock, then
// the tools of the menus. The document kinds' tools are the kinds table's.
// That table is checked against these while compiling: no kind may take one
// of their names, nor one of their keys in any letter case. The menu runs a
// tool by its key, which is written here alone.
inline constexpr MainWindowTool kMainWindowTools[] = {
    {"MFile", ""},
    {"MTabelle", ""},
    {"BAnag", ""},
    {"Magazzino", ""},
    {"Fatturazione", ""},
    {"Pagamenti", ""},
    {"MUtilità", ""},
    {"MBlocca", ""},
    {"BEsci", ""},
    {"BAttivita", "attività"},
    {"BBanche", "banche"},
    {"BCauDoc", "caudocumenti"},
    {"BIVA", "aliva"},
    {"BDepositi", "depositi"},
    {"BEsercizio", "esercizio"},
    {"BLoc", "località"},
    {"BModPag", "modpaga"},
    {"BSettMerc", "settmerc"},
    {"BTipiPag", "tipopag"},
    {"BUM", "unità"},
    {"BValute", "valute"},
    {"BZone", "zone"},
    {"BCatAge", "catagenti"},
    {"BCatArt", "catarticoli"},
    {"BCatCli", "catclienti"},
    {"BCatFor", "catfornitori"},
    {"BCatMat", "catmateriali"},
    {"BCatSer", "catservizi"},
    {"BAzienda", "azienda"},
    {"BAgenti", "agenti"},
    {"BArticoli", "articoli"},
    {"BClienti", "clienti"},
    {"BFornitori", "fornitori"},
    {"BListini", "listini"},
    {"BMateriali", "materiali"},
    {"BServizi", "servizi"},
    {"BVettori", "vettori"},
    {"BGestGiac", "gestionegiacenze"},
    {"BGiacArt", "giacenzeart"},
    {"BCauMag", "caumag"},
    {"BMovMaga", "movmaga"},
    {"BDDT", "ddt"},
    {"BDistinta", "distinta"},
    {"BRESO", "reso"},
    {"BInventa", "inventario"},
    {"BAperGiac", "apergiac"},
    {"BStat", "STAT"},
    {"BAgRiep", "riepage"},
    {"BORDAC", "ORDAC"},
    {"BORDVE", "ORDVE"},
    {"BPREV", "prev"},
    {"BSCAD", "SCAD"},
    {"BCS", "server"},
    {"BAccessi", "password"},
    {"BGestLoc", "gestioneloc"},
    {"BGestImm", "gestimm"},
    {"BNumeratori", "numeratori"},
    {"BRicEsercizio", "ricesercizio"},
    {"BImporta", "importadati"},
    {"BAUTOCOMP", "AUTOCOMP"},
    {"BSfondo", ""},
    {"BQuorbel", "quorbel"},
    {"BInfo", "info"},
    {"BHELP", "aiuto"},
};

// The main window's own tool named `name`; null for a name none has.
constexpr const MainWindowTool *mainWindowTool(std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (const MainWindowTool &tool : kMainWindowTools) {
        if (tool.name == name)
            return &tool;
    }
    return nullptr;
}

// Whether one of the main window's own tools is named `name`.
constexpr bool isMainWindowTool(std::string_view name)
{
    return mainWindowTool(name) != nullptr;
}

// The key of the main window's tool `name`, for code that answers it: a name
// that no tool with a key has does not compile.
consteval std::string_view mainWindowKey(std::string_view name)
{
    const MainWindowTool *tool = mainWindowTool(name);
    if (!tool || tool->key.empty())
        throw "no tool of the main window with a key has this name";
    return tool->key;
}

} // namespace amb
