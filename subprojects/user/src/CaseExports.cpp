#include "velta/user/Case.h"

#include "XmlViewFiles.h"

#include "velta/core/Model.h"
#include "velta/utility/Banner.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/Timer.h"
#include "velta/utility/Xml.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Velta::User {

namespace {

// The common road of the single-file exports: the overwrite notice, the
// file opened for writing (-84 with "can not write to" when it cannot be), the
// content, and any Error turned into -84 with its trace.
template <class Write>
int exportToFile(const Model *model, int withoutModel, const std::string &fileName,
                 const char *function, Write write) {
  if (!model)
    return withoutModel;
  if (std::ifstream(fileName))
    VELTA_LOG_FREE(-1, function, "The " << fileName << " file exists and will be overwritten");
  std::ofstream file(fileName, std::ios::out | std::ios::trunc);
  if (!file) {
    // Said as the xml export says it: "calculate" goes on with status 0
    // after its content.xml, so a file it cannot open went without a word.
    std::cerr << ErrorRunTime(function, ("can not write to " + fileName).c_str()).message()
              << std::endl;
    return -84;
  }
  // The writers end every line with a flush; into memory first, so that the
  // file gets a few large writes instead of one system call per line.
  std::ostringstream text;
  const auto save = [&] {
    const std::string written = text.str();
    file.write(written.data(), static_cast<std::streamsize>(written.size()));
    file.close();
  };
  try {
    write(*model, text);
    save();
    if (file.fail())
      throw ErrorRunTime(function, ("can not write to " + fileName).c_str());
    return 0;
  } catch (Error &error) {
    if (file.is_open())
      save();
    error.append(function);
    std::cerr << error.message() << std::endl;
    return -84;
  }
}

// Writes text to path unless something of that name is there already: a
// user's own stylesheet or schema is kept. Throws ErrorRunTime (function)
// when the file cannot be written, and leaves no partial file behind, which
// the next export would otherwise keep.
void writeUnlessPresent(const std::string &path, std::string_view text, const char *function) {
  // "x" creates the file only if it is absent, in one step.
  std::FILE *file = std::fopen(path.c_str(), "wx");
  if (!file) {
    if (errno == EEXIST)
      return;
    throw ErrorRunTime(function, ("can not write to " + path).c_str());
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) {
    std::remove(path.c_str());
    throw ErrorRunTime(function, ("can not write to " + path).c_str());
  }
}

} // namespace

int Case::exportOds(const std::string &fileName) {
  return exportToFile(model(), withoutModel(), fileName, "Velta::User::Case::exportOds",
                      [](const Model &model, std::ostream &file) { model.printOds(file); });
}

int Case::exportTxt(const std::string &fileName) {
  return exportToFile(model(), withoutModel(), fileName, "Velta::User::Case::exportTxt",
                      [](const Model &model, std::ostream &file) {
                        model.print(file, true, true, true, true);
                      });
}

int Case::exportXml(const std::string &directory) {
  const char *const name = "Velta::User::Case::exportXml";
  const Model *model = this->model();
  if (!model)
    return withoutModel();
  try {
    // The files are named directory + "/" + file: an empty name would put
    // them at the root of the file system.
    if (directory.empty())
      throw ErrorRunTime(name, "no directory named: the xml export writes into an existing "
                               "directory, \".\" for the working directory");
    const Timer timer;
    VELTA_LOG_FREE(-1, name, "Recursively dumping as xml");
    model->printXml(directory.c_str(), nullptr, nullptr);
    VELTA_LOG_FREE(-1, name, "Dumping toc as xml");
    const std::string path = directory + "/toc.xml";
    std::ofstream toc(path, std::ios::out | std::ios::trunc);
    toc << "<?xml version='1.0' encoding='UTF-8'?>\n"
        << "<?xml-stylesheet type=\"text/xsl\" href=\"flowsheet.xsl\"?>\n"
        << "<toc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xsi:noNamespaceSchemaLocation=\"toc_new.xsd\">\n";
    model->printXmlToc(toc, 2);
    toc << "  <version>" << Velta::Utility::xmlEscape(libraryVersion) << "</version>\n"
        << "  <timestamp>" << Velta::Utility::xmlEscape(timer.timestamp()) << "</timestamp>\n"
        << "</toc>\n";
    toc.close();
    // A table of contents that could not be written fails the export.
    if (toc.fail())
      throw ErrorRunTime(name, ("can not write to " + path).c_str());
    // What the files name, so that they open in a browser and validate.
    for (const BuiltInFile &file : xmlViewFiles())
      writeUnlessPresent(directory + "/" + std::string(file.name), file.text, name);
    return 0;
  } catch (Error &error) {
    error.append(name);
    std::cerr << error.message() << std::endl;
    return -84;
  }
}

} // namespace Velta::User
