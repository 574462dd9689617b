// The browser's page: index.html with its style sheet and script put inside it, so one request
// (with the token) brings the whole page. The files ship in share/tidewire/web beside an installed
// program; a program run from its build folder reads bin/web; TIDEWIRE_WEB_FOLDER, when set,
// names the folder instead (for tests that run a copy of the program elsewhere).
#pragma once

#include <string>

// The folder the page's files are read from.
std::string WebPageFolder();
// The whole page; empty when a file is missing (`missing` then names it).
std::string LoadWebPage(std::string& missing);
