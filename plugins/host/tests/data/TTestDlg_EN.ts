<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>TTestDlg</name>
    <message>
        <source>Prüfdialog</source>
        <translation>Test dialog</translation>
    </message>
    <message>
        <source>Eins</source>
        <translation>One</translation>
    </message>
    <message>
        <source>Prüfen</source>
        <translation>Check</translation>
    </message>
</context>
</TS>
