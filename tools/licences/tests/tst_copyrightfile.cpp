// SPDX-License-Identifier: MIT
#include "tools/licences/copyrightfile.h"

#include <QtTest>

using namespace qvn;

class TestCopyrightFile : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("machineReadable");
        QTest::addColumn<QString>("row");
        // The packager's paragraph comes first and must lose to "Files: *", so neither GPL-2 nor
        // Packager may show. The years go, and so does the licence text below "Zlib".
        QTest::newRow("machine-readable, the whole package's paragraph")
            << QByteArray("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                          "Upstream-Name: zlib\n\n"
                          "Files: debian/*\nCopyright: 2000 Packager\nLicense: GPL-2\n\n"
                          "Files: *\nCopyright: 1995-2022 Jean-loup Gailly and Mark Adler\n"
                          "License: Zlib\n This software is provided 'as-is'.\n .\n More text.\n")
            << true << QString::fromUtf8("Zlib \u2014 \u00A9 Jean-loup Gailly and Mark Adler.");
        QTest::newRow("several holders, the first three kept")
            << QByteArray("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                          "Files: *\nCopyright: Copyright (C) 2015 The Qt Company Ltd.\n"
                          "           2008, 2010-2012 Nokia Corporation,\n"
                          "           \xC2\xA9 2019 Klar\xC3\xA4lvdalens Datakonsult AB\n"
                          "           2001 Someone Else\n"
                          "License: LGPL-3 or GPL-2\n")
            << true
            << QString::fromUtf8(
                   "LGPL-3 or GPL-2 \u2014 \u00A9 The Qt Company Ltd, \u00A9 Nokia Corporation, "
                   "\u00A9 Klar\u00E4lvdalens Datakonsult AB.");
        QTest::newRow("free-form: holders only")
            << QByteArray("COPYRIGHT STATEMENTS AND LICENSING TERMS\n\n"
                          "Copyright notice and this permission notice appear in all copies.\n"
                          "Copyright (c) 1998-2004 Daniel Veillard.\n\n"
                          "Permission is hereby granted, free of charge, ...\n")
            << false << QStringLiteral("Unknown licence \u2014 \u00A9 Daniel Veillard.");
        QTest::newRow("nothing") << QByteArray() << false << QStringLiteral("Unknown licence.");
    }

    void rows()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, machineReadable);
        QFETCH(QString, row);
        const CopyrightFile parsed = CopyrightFile::parse(file);
        QCOMPARE(parsed.machineReadable, machineReadable);
        QCOMPARE(parsed.rowText(), row);
    }
};

QTEST_GUILESS_MAIN(TestCopyrightFile)
#include "tst_copyrightfile.moc"
