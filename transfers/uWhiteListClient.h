#pragma once
// The outside component that fetches the Ministry's daily flat-file archive.
// The program holds no implementation of it: the white-list service works
// with whatever downloader it is given (none at all in the program itself).

#include "transfers/uWhiteList.h"

#include <QDate>
#include <QString>

#include <memory>

class IWhiteListDownloader {
public:
    virtual ~IWhiteListDownloader() = default;

    // Fetches the 7z archive of `day` into `targetFile`; false when that day
    // is not published (no archive then). Reports stage wlsDownload through
    // `progress` and raises EWhiteListCancelled when its cancel flag is set;
    // any other failure is an exception (an EWhiteListError keeps its text).
    // Called on a pool thread for a background download.
    virtual bool Download(const QDate& day, const QString& targetFile, const TWhiteListProgressProc& progress) = 0;
};

using IWhiteListDownloaderPtr = std::shared_ptr<IWhiteListDownloader>;
