# Build-time step of tarvo_embed_catalogs: writes a C++ source holding the bytes of each
# locale's catalog of one module and registering it. Inputs: MODULE, ID, DIR, OUT, LOCALES.

set(arrays "")
set(views "")
set(asserts "")
set(index 0)
foreach(locale ${LOCALES})
  string(MAKE_C_IDENTIFIER "k_${locale}" name)
  set(file ${DIR}/${locale}.ftl)
  if(EXISTS ${file})
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
    string(APPEND arrays "constexpr unsigned char ${name}[] = {\n    ${bytes}0x00};\n")
    string(APPEND views "    std::string_view(reinterpret_cast<const char*>(${name}), sizeof ${name} - 1),\n")
  else()
    string(APPEND views "    std::string_view(),\n")
  endif()
  string(APPEND asserts "static_assert(l10n::LANGS[${index}] == \"${locale}\");\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUT}.tmp "// Generated from ${DIR} by tarvo_embed_catalogs; do not edit.
#include <string_view>

#include \"l10n/catalog.h\"

${asserts}
namespace {
${arrays}}  // namespace

namespace l10n::catalogs {
const ::l10n::Catalog& ${ID}() {
  static const ::l10n::Catalog catalog{\"${MODULE}\", {
${views}  }};
  return catalog;
}
}  // namespace l10n::catalogs

namespace {
const ::l10n::CatalogRegistration registration(::l10n::catalogs::${ID}());
}  // namespace
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
