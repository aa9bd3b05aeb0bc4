<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>recplay</name>
    <message>
        <source>%1 holds no recording.</source>
        <translation>%1 中没有录像。</translation>
    </message>
    <message>
        <source>This file is not a recording that can be played:
%1</source>
        <translation>此文件不是可以播放的录像：
%1</translation>
    </message>
    <message>
        <source>This program&apos;s own recording is damaged and cannot be played:
%1</source>
        <translation>本程序自带的录像已损坏，无法播放：
%1</translation>
    </message>
    <message>
        <source>Open a player file</source>
        <translation>打开播放文件</translation>
    </message>
    <message>
        <source>Player files (*.exe *.EXE);;All files (*)</source>
        <translation>播放文件 (*.exe *.EXE);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
</context>
</TS>
