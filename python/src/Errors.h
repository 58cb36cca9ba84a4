// The package's exceptions: workcal.Error and its kinds (UsageError, DatabaseError and
// ConflictError), each carrying the library's own sentence, and the message-box hook that turns
// the texts the library would show into those exceptions instead.
//
// C++ code of the binding reports a failure by throwing BindingError (also while the GIL is
// released: the exception is turned into the Python one once the call returns, with the GIL
// held). The command line's own operations fail with CliError; Guarded turns those, and the
// database layer's CDaoException*, into BindingError.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/dao/DaoException.h"

namespace workcal::python {

enum class ErrorKind {
    other,     // workcal.Error itself: a file that cannot be read, a refusal of the library
    usage,     // workcal.UsageError (also a ValueError): bad arguments, names, shifts
    database,  // workcal.DatabaseError: the database cannot be opened, read or written
    conflict,  // workcal.ConflictError (a DatabaseError): calendars someone else changed too
};

struct BindingError {
    ErrorKind kind;
    std::string message;
    std::vector<int> calendars;  // a conflict's calendars, in id order
};

[[noreturn]] void Raise(ErrorKind kind, std::string message);

// Creates the exception classes in `module` and registers their translation.
void DefineErrors(pybind11::module_& module);

// Installs, for the life of the process, the message-box hook: every box the library shows on a
// thread is kept for that thread (answered as nobody is there: OK, or No to a question), and
// nothing is printed.
void InstallMessageHook();
// The texts shown on this thread since the last call, joined into one sentence; clears them.
std::string TakeShownMessages();

// Runs `operation`; a CliError from the command line's code becomes a BindingError of
// `failure` (UsageError for the command line's bad usage), a CDaoException* a DatabaseError,
// and a message the library showed meanwhile, when nothing else failed, a BindingError of
// `failure` with its text.
template <typename Operation>
auto Guarded(ErrorKind failure, Operation&& operation) -> decltype(operation()) {
    TakeShownMessages();
    try {
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
            const std::string shown = TakeShownMessages();
            if (!shown.empty()) {
                Raise(failure, shown);
            }
        } else {
            auto result = operation();
            const std::string shown = TakeShownMessages();
            if (!shown.empty()) {
                Raise(failure, shown);
            }
            return result;
        }
    } catch (const CliError& e) {
        TakeShownMessages();
        Raise(e.code == kExitUsage ? ErrorKind::usage : failure, e.message);
    } catch (CDaoException* e) {
        TakeShownMessages();
        Raise(ErrorKind::database, Text(TakeDaoExceptionText(e)));
    }
}

}  // namespace workcal::python
