<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TAbout</name>
    <message>
        <source>About Vombra</source>
        <translation>О программе Vombra</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Vombra: Dictionary of Synonyms</source>
        <translation>Vombra: словарь синонимов</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>About Vombra</source>
        <translation>О программе Vombra</translation>
    </message>
    <message>
        <source>Opens the About box: the program&apos;s name and version, its maker and its web site</source>
        <translation>Открывает окно «О программе»: название и версия программы, её автор и веб-сайт</translation>
    </message>
    <message>
        <source>Headwords</source>
        <translation>Заглавные слова</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>Статья</translation>
    </message>
</context>
<context>
    <name>vombra::Application</name>
    <message>
        <source>An unexpected error occurred</source>
        <translation>Произошла непредвиденная ошибка</translation>
    </message>
    <message>
        <source>Exception %1 in module %2 at %3.
%4</source>
        <translation>Исключение %1 в модуле %2 по адресу %3.
%4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Ошибка приложения</translation>
    </message>
</context>
<context>
    <name>vombra::PageSanitizer</name>
    <message>
        <source>[The entry is too long: only its beginning is shown.]</source>
        <translation>[Статья слишком длинная: показано только её начало.]</translation>
    </message>
</context>
<context>
    <name>vombra::TForm1</name>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
</context>
</TS>
