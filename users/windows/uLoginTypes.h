#pragma once
// The types of the sign-in window that its callers name: how the window
// ended and the function references it is given. They stand apart from the
// window itself (uLoginForm.h) so that the session start, which holds the
// database objects, can name them without the window's widgets.

#include "users/uUser.h"
#include "users/uUserRepository.h"

#include <QString>
#include <functional>

enum TLoginStage { lsCredentials, lsChangePassword, lsFinished };

// How the window ended; the start and the main window decide from it.
enum TLoginOutcome { loPending, loSuccess, loCancelled, loLocked };

using TAuthenticateFunc = std::function<TLoginResult(const QString& login, const QString& password, TUser& user)>;
using TChangePasswordProc = std::function<void(qint32 userId, const QString& newPassword)>;
using TSaveScaleProc = std::function<void(qint32 userId, int scale)>;
// The check of a user who gave the right password: false, with a message the
// window shows, keeps him out (his session is held elsewhere).
using TCheckUserFunc = std::function<bool(const TUser& user, QString& message)>;
using TRememberedAuthenticateFunc = std::function<TLoginResult(TUser& user)>;
using TRememberUserProc = std::function<void(const TUser& user)>;
using TForgetUserProc = std::function<void()>;

class TfrmLogin;
// Sets up a login window before it is shown.
using TLoginConfigureProc = std::function<void(TfrmLogin* window)>;
