#pragma once
// A drop-down list of many entries that the clerk may type into (tax
// offices: "1471 Urząd Skarbowy Łódź-Bałuty"): what he types is looked for
// anywhere in an entry, so an office is found by its town as well as by its
// code, and the entries that hold it are listed under the box.

class QComboBox;

void MakeComboSearchable(QComboBox* combo);
