// The page's own texts, in the browser's language (English or Chinese). The
// recording's texts and the player's messages are shown as they stand.
const TEXTS = {
  en: {
    lang: 'en',
    title: 'recplay: play a screen recording',
    open: 'Open…',
    dropHint:
      'Drop a player file (.exe) here, or choose one with Open. It is played in this page and never leaves your computer.',
    play: 'Play',
    pause: 'Pause',
    restart: 'Restart',
    fast: 'Fast play',
    back: 'Previous frame',
    forward: 'Next frame',
    seek: 'Position',
    section: 'Section',
    fit: 'Fit to window',
    actual: 'Actual size 1:1',
    fullScreen: 'Full screen',
    loop: 'Loop',
    showTime: 'Show time',
    frame: 'Frame',
    soundUndecodable: "This recording's sound cannot be played in this browser; it plays silent.",
    soundBlocked: 'Click the page to turn the sound on.',
    loadFailed: 'The file could not be loaded',
    ended: 'The recording has ended. Press Restart to play it again.',
    keys:
      'Keys: Space pause, F full screen, ← → one frame, Home restart, [ ] slower/faster, Backspace normal speed, ' +
      'PageUp/PageDown section, , . click mark',
    opening: 'Opening section',
    speed: 'Speed',
    normalSpeed: 'Normal',
    idle: 'Skip idle',
    idleHint: 'Shorten still, silent stretches to 2 seconds',
    pauseAtMarks: 'Pause at each click',
    time: 'Time',
    find: 'Find text',
    findNone: 'Not on screen anywhere',
    findMore: 'The first {shown} of {total}',
  },
  zh: {
    lang: 'zh-CN',
    title: 'recplay：播放屏幕录像',
    open: '打开…',
    dropHint: '把播放文件（.exe）拖到这里，或用“打开”选择。录像只在本页面中播放，文件不会离开你的电脑。',
    play: '播放',
    pause: '暂停',
    restart: '重新播放',
    fast: '快速播放',
    back: '前一帧',
    forward: '后一帧',
    seek: '位置',
    section: '节',
    fit: '适应窗口',
    actual: '实际大小 1:1',
    fullScreen: '全屏',
    loop: '循环播放',
    showTime: '显示时间',
    frame: '帧',
    soundUndecodable: '此浏览器无法播放这个录像的声音，将无声播放。',
    soundBlocked: '点击页面以打开声音。',
    loadFailed: '无法载入文件',
    ended: '录像已播完。按“重新播放”再看一遍。',
    keys: '按键：空格 暂停，F 全屏，← → 逐帧，Home 重新播放，[ ] 减速/加速，Backspace 正常速度，PageUp/PageDown 上一节/下一节，, . 上一个/下一个单击',
    opening: '正在打开第',
    speed: '速度',
    normalSpeed: '正常',
    idle: '跳过静止',
    idleHint: '静止且无声的片段缩短为 2 秒',
    pauseAtMarks: '每次单击处暂停',
    time: '时间',
    find: '查找文字',
    findNone: '屏幕上没有这段文字',
    findMore: '共 {total} 处，列出前 {shown} 处',
  },
};

export function pageLanguage(languages = navigator.languages || [navigator.language]) {
  for (const l of languages) {
    const tag = String(l).toLowerCase();
    if (tag.startsWith('zh')) return 'zh';
    if (tag.startsWith('en')) return 'en';
  }
  return 'en';
}

export function texts(language = pageLanguage()) {
  return TEXTS[language] || TEXTS.en;
}
