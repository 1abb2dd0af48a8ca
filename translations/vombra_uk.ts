<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>TAbout</name>
    <message>
        <source>About Vombra</source>
        <translation>Про програму Vombra</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Vombra: Dictionary of Synonyms</source>
        <translation>Vombra: словник синонімів</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Пошук</translation>
    </message>
    <message>
        <source>About Vombra</source>
        <translation>Про програму Vombra</translation>
    </message>
    <message>
        <source>Opens the About box: the program&apos;s name and version, its maker and its web site</source>
        <translation>Відкриває вікно «Про програму»: назва і версія програми, її автор і вебсайт</translation>
    </message>
    <message>
        <source>Headwords</source>
        <translation>Заголовні слова</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>Стаття</translation>
    </message>
</context>
<context>
    <name>vombra::Application</name>
    <message>
        <source>An unexpected error occurred</source>
        <translation>Сталася неочікувана помилка</translation>
    </message>
    <message>
        <source>Exception %1 in module %2 at %3.
%4</source>
        <translation>Виняток %1 у модулі %2 за адресою %3.
%4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Помилка програми</translation>
    </message>
</context>
<context>
    <name>vombra::PageSanitizer</name>
    <message>
        <source>[The entry is too long: only its beginning is shown.]</source>
        <translation>[Стаття задовга: показано лише її початок.]</translation>
    </message>
</context>
<context>
    <name>vombra::TForm1</name>
    <message>
        <source>Copy</source>
        <translation>Копіювати</translation>
    </message>
</context>
</TS>
