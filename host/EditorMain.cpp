// workcal-edit: the Calendar Editor's program, which `workcal edit` runs in its own place
// (EditLauncher.cpp) with the arguments after "edit". It alone links the windowing library and
// Qt. It answers as `workcal edit`: its help, its messages and its exit codes are that command's.
#include <clocale>

#include "host/CommandRun.h"
#include "host/Commands.h"

using namespace workcal;

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return RunCommand(kEditCommand, Arguments(argv + 1, argv + argc));
}
