#pragma once
// The editor of one company account lives beside the list.
#include "transfers/windows/uCompanyAccountsForm.h"
