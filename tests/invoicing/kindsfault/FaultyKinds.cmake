# Writes OUTPUT: the kinds table of SOURCE with one faulty kind put first,
# a supplier's document that breaks the rule FAULT names and no other (its
# key and register are far from those a new kind takes):
#   ownedRegister   it numbers on the supplier orders' register
#   sharedRegister  it numbers on the sales invoices' register
#   sharedKey       its key is the sales invoices' one in other letter case
#   stockKey        its key is the delivery notes' one
#   orderTable      its header table is the customer orders' one, its key in
#                   other letter case
#   unmadeShape     its editor has a shape that no maker makes
#   sharedMenuTool  its menu tool is the sales invoices' one
#   mainWindowTool  its menu tool is the statistics' one, a main window's own
#   toolKey         its key is the statistics' tool's, in other letter case
#   barMenuTool     its menu tool is the one that opens the invoicing menu
cmake_minimum_required(VERSION 3.21)

set(key FATERR)
set(shape PlainNote)
set(register 99)
set(tool BFATERR)
if(FAULT STREQUAL "ownedRegister")
  set(register 10)
elseif(FAULT STREQUAL "sharedRegister")
  set(register 5)
elseif(FAULT STREQUAL "sharedKey")
  set(key fatve)
elseif(FAULT STREQUAL "stockKey")
  set(key DDT)
elseif(FAULT STREQUAL "orderTable")
  set(key ordve)
elseif(FAULT STREQUAL "unmadeShape")
  set(shape Unmade)
elseif(FAULT STREQUAL "sharedMenuTool")
  set(tool BFATVE)
elseif(FAULT STREQUAL "mainWindowTool")
  set(tool BStat)
elseif(FAULT STREQUAL "toolKey")
  set(key stat)
elseif(FAULT STREQUAL "barMenuTool")
  set(tool Fatturazione)
else()
  message(FATAL_ERROR "unknown fault ${FAULT}")
endif()

file(READ "${SOURCE}" table)
set(entry "{\"${key}\", KindParty::Supplier, EditorShape::${shape}, ${register}, \"Documenti Errati\",
     \"Documento Errato\", \"${tool}\", \"Documenti &Errati\", \"Documenti Errati\", \"Errati.lst\", \"\",
     \"DOCUMENTI_ERR\", \"\", '-', {}, {}, \"30-supplier-document\"},")

# Each fault goes in after a line that must be there: a header that changed
# so that it is not there fails here, never passes unchecked.
function(put_in anchor addition)
  string(FIND "${table}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "\"${anchor}\" is not in ${SOURCE}")
  endif()
  string(REPLACE "${anchor}" "${anchor}\n    ${addition}" table "${table}")
  set(table "${table}" PARENT_SCOPE)
endfunction()

put_in("inline constexpr DocumentKind kDocumentKinds[] = {" "${entry}")
if(shape STREQUAL "Unmade")
  put_in("enum class EditorShape {" "Unmade,")
endif()
file(WRITE "${OUTPUT}" "${table}")
