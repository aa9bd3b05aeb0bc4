// The site's texts in Chinese (the pages are written in English, each text
// of theirs marked with data-text), the English of those a recording's card
// shows (made by the script when the index holds the recordings as data),
// and the texts the script writes itself.
export const EN = {
  length: 'Length',
  picture: 'Picture',
  sound: 'Sound',
  yes: 'yes',
  no: 'no',
  file: 'File',
  damaged: 'Does not play',
  playsUntil: 'Plays until',
  then: ', then',
};

export const ZH = {
  siteTitle: '录像',
  search: '搜索',
  sortBy: '排序',
  byName: '名称',
  byDuration: '时长',
  byDate: '日期',
  recordings: '个录像',
  nothing: '没有符合的录像。',
  length: '时长',
  picture: '画面',
  sound: '声音',
  yes: '有',
  no: '无',
  file: '文件',
  damaged: '无法播放',
  back: '全部录像',
  sections: '节',
  downloads: '下载',
  original: '原始文件',
  video: 'MP4 视频',
  playsUntil: '可播放到',
  then: '，之后',
  onScreen: '屏幕上的文字',
};

// `all`: whether n counts every moment found, or only those found so far.
export const OWN = {
  en: {
    moments: (n, all) => `${n}${all ? '' : '+'} on screen`,
    more: (n) => `and ${n} more`,
    moreIn: (n) => `and more in ${n} recording${n === 1 ? '' : 's'}`,
  },
  zh: {
    moments: (n, all) => `屏幕上 ${n}${all ? '' : '+'} 处`,
    more: (n) => `还有 ${n} 处`,
    moreIn: (n) => `另有 ${n} 个录像中还有`,
  },
};
