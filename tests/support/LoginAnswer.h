// A test's answer to the site login dialog: what it types and ticks, or
// Cancel. GUI thread only.
#pragma once

#include "room/NLoginDlg.h"

#include <wx/defs.h>

namespace testsupport {

struct LoginAnswer {
    const char* user;  // nullptr: Cancel
    const char* password;
    bool remember;
};

// Puts the answer into the dialog; the result the dialog ends with.
inline int AnswerLogin(NLoginDlg& login, const LoginAnswer& answer)
{
    if (!answer.user)
        return wxID_CANCEL;
    login.user = answer.user;
    login.password = answer.password;
    login.remember = answer.remember;
    return wxID_OK;
}

}  // namespace testsupport
