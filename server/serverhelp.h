// The server's help: "Tidewire Help.chm" beside the program, opened at one of its topics.
#pragma once

// Shows `topic` ("Introducing Tidewire.htm") of the help file in the help viewer. A program path
// without a folder shows nothing; so does a missing file or viewer (the viewer's own concern).
void ShowServerHelp(const char* topic);
