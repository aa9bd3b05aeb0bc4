// Texts as a lesson's screens give them, for the site search's figures: lines
// of 10 to 50 characters, English, Chinese or both, of words drawn by Zipf's
// law from a vocabulary (the real words of menus, dialogs and documents
// first, then made-up ones, so that the rare trigrams are as many as in real
// text), with numbers among them. Seeded: the same lessons every run.

// A small fast generator (mulberry32).
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const ENGLISH = `format cells number of copies paste special insert table page layout conditional formatting
data validation pivot table wizard save as print preview file edit view tools window help open close
new document report total revenue quarterly shows growth in every region user host options settings
font size color fill border alignment merge center wrap text sort filter chart series axis title
legend label value sum average count max min row column sheet workbook range name define formula
function argument result error warning cancel apply ok yes no next back finish install setup program
folder path drive disk network server client login password account profile start menu desktop icon
shortcut properties general advanced security sharing permission read write delete copy move rename
search find replace select all undo redo cut zoom fit width height style theme design review mailing
reference citation table contents index caption footnote header footer margin orientation portrait
landscape columns breaks line numbers hyphenation watermark background picture shape smartart clip art
the a to and of for with from this that is are was be by on at your you it as or not can will`
  .split(/\s+/)
  .filter(Boolean);

const CHINESE_WORDS = `设置 单元格 格式 插入 图表 数据 透视表 向导 文件 编辑 视图 工具 窗口 帮助 打开 关闭 新建 文档
保存 另存为 打印 预览 页面 布局 条件 验证 字体 大小 颜色 填充 边框 对齐 合并 居中 自动 换行 排序 筛选
系列 坐标轴 标题 图例 标签 数值 求和 平均值 计数 最大值 最小值 行 列 工作表 工作簿 区域 名称 定义 公式
函数 参数 结果 错误 警告 取消 应用 确定 是 否 下一步 上一步 完成 安装 程序 文件夹 路径 磁盘 网络 服务器
客户端 登录 密码 账户 用户 开始 菜单 桌面 图标 快捷方式 属性 常规 高级 安全 共享 权限 读取 写入 删除
复制 移动 重命名 搜索 查找 替换 全选 撤销 恢复 剪切 缩放 宽度 高度 样式 主题 设计 审阅 邮件 引用 目录
索引 题注 脚注 页眉 页脚 边距 方向 纵向 横向 分隔符 行号 水印 背景 图片 形状 的 了 在 和 是 我们 一个`
  .split(/\s+/)
  .filter(Boolean);

// Characters for the made-up Chinese words: common ones first.
const HAN =
  '的一是不了人我在有他这为之大来以个中上们到说国和地也子时道出要于就下得可你年生自会那后能对着事其里所去行过' +
  '家十用发天如然作方成者多日都三小军二无同么经法当起与好看学进种将还分此心前面又定见只主没公从知全点战高力理意利' +
  '明实现代部门工业机器电话信息系统管理技术科学研究教育文化社会经济政治历史地理语言数学物理化学生物医药卫生体育艺术';

const CONSONANTS = [
  'b',
  'c',
  'd',
  'f',
  'g',
  'h',
  'k',
  'l',
  'm',
  'n',
  'p',
  'r',
  's',
  't',
  'v',
  'w',
  'z',
  'ch',
  'st',
  'tr',
];
const VOWELS = ['a', 'e', 'i', 'o', 'u', 'ai', 'ou', 'ea'];

// A vocabulary of `size` words, the given ones first, drawn with Zipf's law.
function vocabulary(given, size, made) {
  const words = [...given];
  while (words.length < size) words.push(made(words.length));
  const weights = new Float64Array(size);
  let sum = 0;
  for (let r = 0; r < size; ++r) weights[r] = sum += 1 / (r + 1);
  return (r) => {
    const x = r() * sum;
    let lo = 0,
      hi = size - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (weights[mid] < x) lo = mid + 1;
      else hi = mid;
    }
    return words[lo];
  };
}

const made = random(7);
const english = vocabulary(ENGLISH, 20000, () => {
  let w = '';
  for (let n = 1 + Math.floor(made() * 3); n > 0; --n)
    w += CONSONANTS[Math.floor(made() * CONSONANTS.length)] + VOWELS[Math.floor(made() * VOWELS.length)];
  return made() < 0.3 ? w + CONSONANTS[Math.floor(made() * CONSONANTS.length)] : w;
});
const hanChars = [...HAN];
const chinese = vocabulary(CHINESE_WORDS, 20000, () => {
  let w = '';
  for (let n = 1 + Math.floor(made() * 3); n > 0; --n) w += hanChars[Math.floor(made() ** 2 * hanChars.length)];
  return w;
});

const capitalized = (w) => w[0].toUpperCase() + w.slice(1);

// One line, 10 to 50 characters.
export function screenLine(r) {
  const length = 10 + Math.floor(r() * 41);
  const kind = r();
  let line = '';
  while ([...line].length < length) {
    const pick = r();
    if (pick < 0.08) line += `${line ? ' ' : ''}${Math.floor(r() * 100000).toLocaleString('en-US')}`;
    else if (kind < 0.45 || (kind >= 0.8 && pick < 0.5)) {
      const w = english(r);
      line += (line ? ' ' : '') + (r() < 0.4 ? capitalized(w) : w);
    } else line += (r() < 0.1 && line ? '，' : '') + chinese(r);
  }
  return [...line].slice(0, length).join('').trim();
}
