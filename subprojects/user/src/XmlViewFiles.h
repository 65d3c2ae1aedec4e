#pragma once
// The stylesheets and schemas that the files of an XML export name
// (model.xsl, flowsheet.xsl, model_new.xsd, toc_new.xsd), built into the
// kernel from subprojects/user/xml so that an export opens in a browser and
// validates on its own.

#include <span>
#include <string_view>

namespace Velta::User {

struct BuiltInFile {
  std::string_view name;
  std::string_view text;
};

std::span<const BuiltInFile> xmlViewFiles();

} // namespace Velta::User
