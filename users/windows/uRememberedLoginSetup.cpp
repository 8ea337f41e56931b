// The remembered login of this computer wired into a login window.
#include "users/uRememberedLogin.h"
#include "users/windows/uLoginForm.h"

// Hands the window the functions that Prepare builds, and does nothing when the window or the
// repository is null. A remembered name is passed on only when Prepare has loaded one.
void TRememberedLoginSetup::Configure(TfrmLogin* window, TUserRepository* repository, const TRememberedLoginStore& store,
                                      const QString& workstation)
{
    if (!window || !repository)
        return;
    const TRememberedLoginFunctions f = Prepare(repository, store, workstation);
    window->SetRememberedAuthenticateFunc(f.Authenticate);
    window->SetRememberUserProc(f.RememberUser);
    window->SetForgetUserProc(f.ForgetUser);
    if (!f.Loaded.IsEmpty())
        window->SetRemembered(f.Loaded.Login, f.Loaded.DisplayName);
}
