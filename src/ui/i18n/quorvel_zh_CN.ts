<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutSection</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>描述</translation>
    </message>
    <message>
        <source>A Qt Quick-based IPTV player application that supports M3U/M3U8 playlist management with EPG integration. Features multi-language support, multiple player engines, advanced subtitle styling, and theme customization.</source>
        <translation>基于 Qt Quick 的 IPTV 播放器应用，支持 M3U/M3U8 播放列表管理和 EPG 集成。具有多语言支持、多播放引擎、高级字幕样式和主题自定义功能。</translation>
    </message>
</context>
<context>
    <name>AddEditMappingDialog</name>
    <message>
        <source>Edit Mapping</source>
        <translation>编辑映射</translation>
    </message>
    <message>
        <source>Add Mapping</source>
        <translation>添加映射</translation>
    </message>
    <message>
        <source>Please fill in complete information</source>
        <translation>请填写完整信息</translation>
    </message>
    <message>
        <source>Please add at least one M3U channel name</source>
        <translation>请至少添加一个M3U频道名</translation>
    </message>
    <message>
        <source>EPG Channel Name</source>
        <translation>EPG频道名</translation>
    </message>
    <message>
        <source>e.g., Jade</source>
        <translation>例如：翡翠台</translation>
    </message>
    <message>
        <source>M3U Channel Names (comma separated)</source>
        <translation>M3U频道名（多个用逗号分隔）</translation>
    </message>
    <message>
        <source>e.g., HD Jade, Jade 4K, TVB Jade</source>
        <translation>例如：高清翡翠台, 翡翠台 4K, TVB翡翠台</translation>
    </message>
    <message>
        <source>Tip: You can enter multiple M3U channel name variants, separated by commas</source>
        <translation>提示：M3U频道名可以填写多个变体，用逗号分隔</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
</context>
<context>
    <name>ChannelBrowser</name>
    <message>
        <source>All Channels</source>
        <translation>全部频道</translation>
    </message>
    <message>
        <source>Uncategorized</source>
        <translation>未分类</translation>
    </message>
    <message>
        <source>%1 groups</source>
        <translation>%1 个分组</translation>
    </message>
    <message>
        <source>Select Group</source>
        <translation>选择分组</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 个频道</translation>
    </message>
    <message>
        <source>No channels</source>
        <translation>暂无频道</translation>
    </message>
    <message>
        <source>Favourites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>最近观看</translation>
    </message>
    <message>
        <source>Search channels</source>
        <translation>搜索频道</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>清除搜索</translation>
    </message>
    <message>
        <source>No matching channels</source>
        <translation>没有匹配的频道</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Remove from Favourites</source>
        <translation>从收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>添加到收藏</translation>
    </message>
</context>
<context>
    <name>ChannelRow</name>
    <message>
        <source>%1 routes</source>
        <translation>%1线路</translation>
    </message>
    <message>
        <source>Program Guide</source>
        <translation>节目表</translation>
    </message>
</context>
<context>
    <name>ChannelSchedulePanel</name>
    <message>
        <source>Today</source>
        <translation>今天</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>明天</translation>
    </message>
    <message>
        <source>Program Guide</source>
        <translation>节目表</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No program data for this channel</source>
        <translation>该频道暂无节目数据</translation>
    </message>
    <message>
        <source>No programs for selected date</source>
        <translation>所选日期暂无节目</translation>
    </message>
    <message>
        <source> min</source>
        <translation>分钟</translation>
    </message>
</context>
<context>
    <name>CreateSourceDialog</name>
    <message>
        <source>M3U playlists (*.m3u *.m3u8 *.txt)</source>
        <translation>M3U 播放列表 (*.m3u *.m3u8 *.txt)</translation>
    </message>
    <message>
        <source>Source Name</source>
        <translation>源名称</translation>
    </message>
    <message>
        <source>e.g., IPTV Live Source</source>
        <translation>例如:IPTV 直播源</translation>
    </message>
    <message>
        <source>Select Local File</source>
        <translation>选择本地文件</translation>
    </message>
    <message>
        <source>Playlist address</source>
        <translation>播放列表地址</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文本内容</translation>
    </message>
    <message>
        <source>Paste M3U text content</source>
        <translation>粘贴 M3U 文本内容</translation>
    </message>
    <message>
        <source>User-Agent (Optional)</source>
        <translation>User-Agent(可选)</translation>
    </message>
    <message>
        <source>Custom User-Agent</source>
        <translation>自定义 User-Agent</translation>
    </message>
    <message>
        <source>EPG Data Source URL (Optional)</source>
        <translation>EPG 数据源 URL(可选)</translation>
    </message>
    <message>
        <source>Custom Headers (Optional)</source>
        <translation>自定义请求头(可选)</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>No custom headers</source>
        <translation>暂无自定义请求头</translation>
    </message>
    <message>
        <source>Header Name</source>
        <translation>Header 名称</translation>
    </message>
    <message>
        <source>Header Value</source>
        <translation>Header 值</translation>
    </message>
    <message>
        <source>Remove header</source>
        <translation>删除请求头</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
</context>
<context>
    <name>EPGMatchingSettingsPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>EPG Channel Matching Settings</source>
        <translation>EPG 频道匹配设置</translation>
    </message>
    <message>
        <source>Configuration Guide</source>
        <translation>配置说明</translation>
    </message>
    <message>
        <source>EPG Channel Name: Channel name in the EPG XML file (usually the standard name)</source>
        <translation>EPG频道名：EPG节目单XML文件中的频道名称（通常是标准名称）</translation>
    </message>
    <message>
        <source>M3U Channel Name: Actual channel name in your M3U playlist (may have multiple variants)</source>
        <translation>M3U频道名：您的M3U播放列表中的实际频道名称（可能有多个变体）</translation>
    </message>
    <message>
        <source>Example: EPG shows &quot;Jade&quot;, M3U may show &quot;HD Jade&quot;, &quot;Jade 4K&quot;, etc.</source>
        <translation>示例：EPG中叫&quot;翡翠台&quot;，M3U中可能叫&quot;高清翡翠台&quot;、&quot;翡翠台 4K&quot;等</translation>
    </message>
    <message>
        <source>Custom Mappings (</source>
        <translation>自定义映射 (</translation>
    </message>
    <message>
        <source>Add Mapping</source>
        <translation>添加映射</translation>
    </message>
    <message>
        <source>No custom mappings</source>
        <translation>暂无自定义映射</translation>
    </message>
    <message>
        <source>Built-in Mappings (</source>
        <translation>内置映射 (</translation>
    </message>
    <message>
        <source>Updated successfully</source>
        <translation>修改成功</translation>
    </message>
    <message>
        <source>Added successfully</source>
        <translation>添加成功</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete mapping &quot;%1&quot;?</source>
        <translation>确定要删除映射 &quot;%1&quot; 吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Deleted successfully</source>
        <translation>删除成功</translation>
    </message>
</context>
<context>
    <name>GlobalEPGSection</name>
    <message>
        <source>Failed to save settings</source>
        <translation>设置保存失败</translation>
    </message>
    <message>
        <source>Settings saved successfully</source>
        <translation>设置保存成功</translation>
    </message>
    <message>
        <source>Settings reset successfully</source>
        <translation>设置重置成功</translation>
    </message>
    <message>
        <source>Global Settings</source>
        <translation>全局设置</translation>
    </message>
    <message>
        <source>Configure global EPG data source and HTTP request settings. These apply to EPG requests, M3U source fetching, and media playback.</source>
        <translation>配置全局EPG数据源和HTTP请求设置。这些设置将应用于EPG请求、M3U源获取和媒体播放。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>EPG Data Source</source>
        <translation>EPG数据源</translation>
    </message>
    <message>
        <source>Global EPG XML data source URL (optional)</source>
        <translation>全局EPG XML数据源URL（可选）</translation>
    </message>
    <message>
        <source>HTTP Request Settings</source>
        <translation>HTTP请求设置</translation>
    </message>
    <message>
        <source>Applied to all network requests: EPG, M3U sources, and media streams</source>
        <translation>应用于所有网络请求：EPG、M3U源、媒体流</translation>
    </message>
    <message>
        <source>Custom User-Agent for all HTTP requests (optional)</source>
        <translation>所有HTTP请求的自定义User-Agent（可选）</translation>
    </message>
    <message>
        <source>Custom Headers (Optional)</source>
        <translation>自定义请求头(可选)</translation>
    </message>
    <message>
        <source>One header per line, format: Header-Name: value</source>
        <translation>每行一个请求头，格式：Header-Name: value</translation>
    </message>
    <message>
        <source>Confirm Reset</source>
        <translation>确认重置</translation>
    </message>
    <message>
        <source>Are you sure you want to reset all global EPG settings to default?</source>
        <translation>确定要重置所有全局EPG设置为默认值吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>HomeController</name>
    <message>
        <source>Downloading... %1 of %2 MB</source>
        <translation>正在下载... %1 / %2 MB</translation>
    </message>
    <message>
        <source>Downloading... %1 MB</source>
        <translation>正在下载... %1 MB</translation>
    </message>
    <message>
        <source>Reading channels... %1</source>
        <translation>正在读取频道... %1</translation>
    </message>
    <message>
        <source>Grouping %1 channels...</source>
        <translation>正在整理 %1 个频道...</translation>
    </message>
    <message>
        <source>Failed to load sources: %1</source>
        <translation>加载源失败: %1</translation>
    </message>
    <message>
        <source>Loading channel list...</source>
        <translation>正在加载频道列表...</translation>
    </message>
    <message>
        <source>Load failed: %1</source>
        <translation>加载失败: %1</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; deleted</source>
        <translation>源 &quot;%1&quot; 已删除</translation>
    </message>
    <message>
        <source>Delete failed: %1</source>
        <translation>删除失败: %1</translation>
    </message>
    <message>
        <source>Updating cache...</source>
        <translation>正在更新缓存...</translation>
    </message>
    <message>
        <source>Cache updated successfully</source>
        <translation>缓存更新成功</translation>
    </message>
    <message>
        <source>Failed to update cache: %1</source>
        <translation>缓存更新失败: %1</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>Source &quot;%1&quot; updated successfully</source>
        <translation>源 &quot;%1&quot; 更新成功</translation>
    </message>
    <message>
        <source>Source &quot;%1&quot; created successfully</source>
        <translation>源 &quot;%1&quot; 创建成功</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>LibrariesSection</name>
    <message>
        <source>Cross-platform application framework: windows, Qt Quick interface, networking, SQL and translations</source>
        <translation>跨平台应用框架：窗口、Qt Quick 界面、网络、SQL 与翻译</translation>
    </message>
    <message>
        <source>Media player library behind the default player engine</source>
        <translation>默认播放引擎所用的媒体播放库</translation>
    </message>
    <message>
        <source>Media framework behind the alternative player engine</source>
        <translation>备用播放引擎所用的媒体框架</translation>
    </message>
    <message>
        <source>JavaScript player for MPEG-DASH streams with ClearKey protection</source>
        <translation>播放 MPEG-DASH 流（含 ClearKey 保护）的 JavaScript 播放器</translation>
    </message>
    <message>
        <source>Streaming XML parser that reads XMLTV programme guides</source>
        <translation>读取 XMLTV 节目单的流式 XML 解析器</translation>
    </message>
    <message>
        <source>Decompression of gzip programme guides</source>
        <translation>解压 gzip 节目单</translation>
    </message>
    <message>
        <source>AES decryption of protected MP4 segments</source>
        <translation>受保护 MP4 分片的 AES 解密</translation>
    </message>
    <message>
        <source>Database of playlist sources and imported fonts</source>
        <translation>播放列表源和导入字体的数据库</translation>
    </message>
    <message>
        <source>C++ coroutines for Qt&apos;s asynchronous operations</source>
        <translation>用于 Qt 异步操作的 C++ 协程</translation>
    </message>
    <message>
        <source>Line icons of the interface</source>
        <translation>界面线条图标</translation>
    </message>
    <message>
        <source>Font for Chinese, Japanese and Korean text</source>
        <translation>中日韩文字字体</translation>
    </message>
    <message>
        <source>Colour emoji font for symbols in menus</source>
        <translation>菜单符号所用的彩色表情字体</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>使用的库</translation>
    </message>
    <message>
        <source>This application is built with the following open-source libraries:</source>
        <translation>本应用使用以下开源库构建：</translation>
    </message>
</context>
<context>
    <name>M3USourceList</name>
    <message>
        <source>No M3U Sources</source>
        <translation>暂无 M3U 源</translation>
    </message>
    <message>
        <source>Click &apos;Create Source&apos; button above to add live source</source>
        <translation>点击上方&quot;创建源&quot;按钮添加直播源</translation>
    </message>
    <message>
        <source>Confirm Delete</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete source &quot;%1&quot;?</source>
        <translation>确定要删除源 &quot;%1&quot; 吗?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>MappingCard</name>
    <message>
        <source>EPG Channel: </source>
        <translation>EPG频道：</translation>
    </message>
    <message>
        <source>M3U Channel: </source>
        <translation>M3U频道：</translation>
    </message>
    <message>
        <source>Edit Mapping</source>
        <translation>编辑映射</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Built-in</source>
        <translation>内置</translation>
    </message>
</context>
<context>
    <name>PlayerBottomBar</name>
    <message>
        <source>Unpin Window</source>
        <translation>取消置顶</translation>
    </message>
    <message>
        <source>Pin Window</source>
        <translation>置顶窗口</translation>
    </message>
    <message>
        <source>Exit Fullscreen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
</context>
<context>
    <name>PlayerControlRules</name>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Automatically adjust quality based on network</source>
        <translation>根据网络自动调整画质</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>Audio </source>
        <translation>音轨 </translation>
    </message>
    <message>
        <source>Disable Subtitle</source>
        <translation>关闭字幕</translation>
    </message>
    <message>
        <source>No subtitle</source>
        <translation>不显示字幕</translation>
    </message>
    <message>
        <source>Subtitle </source>
        <translation>字幕 </translation>
    </message>
</context>
<context>
    <name>PlayerLoadingOverlay</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
</context>
<context>
    <name>PlayerPage</name>
    <message>
        <source>Playback Error</source>
        <translation>播放错误</translation>
    </message>
    <message>
        <source>Cannot play this channel: </source>
        <translation>无法播放该频道: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>PlayerTopBar</name>
    <message>
        <source>Subtitle Settings</source>
        <translation>字幕设置</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>频道</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>线路</translation>
    </message>
    <message>
        <source>Switch Route</source>
        <translation>切换线路</translation>
    </message>
    <message>
        <source>Switch Player</source>
        <translation>切换播放器</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>RouteChooserSheet</name>
    <message>
        <source>Select Route - %1</source>
        <translation>选择线路 - %1</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Route %1</source>
        <translation>线路%1</translation>
    </message>
    <message>
        <source>DRM Encrypted Stream</source>
        <translation>DRM加密流</translation>
    </message>
    <message>
        <source>Standard Stream</source>
        <translation>标准流</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Global Settings</source>
        <translation>全局设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>使用的库</translation>
    </message>
</context>
<context>
    <name>SourceCard</name>
    <message>
        <source>Local File</source>
        <translation>本地文件</translation>
    </message>
    <message>
        <source>Online Link</source>
        <translation>在线链接</translation>
    </message>
    <message>
        <source>Text Content</source>
        <translation>文本内容</translation>
    </message>
    <message>
        <source>Cached</source>
        <translation>已缓存</translation>
    </message>
    <message>
        <source>Custom request settings</source>
        <translation>自定义请求设置</translation>
    </message>
    <message>
        <source>Refresh cache</source>
        <translation>刷新缓存</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>SourceForm</name>
    <message>
        <source>Edit Source</source>
        <translation>编辑源</translation>
    </message>
    <message>
        <source>Add Local M3U File</source>
        <translation>添加本地 M3U 文件</translation>
    </message>
    <message>
        <source>Add Online M3U Link</source>
        <translation>添加 M3U 在线链接</translation>
    </message>
    <message>
        <source>Add M3U Text Content</source>
        <translation>添加 M3U 文本内容</translation>
    </message>
    <message>
        <source>Add Source</source>
        <translation>添加源</translation>
    </message>
    <message>
        <source>Please enter source name</source>
        <translation>请输入源名称</translation>
    </message>
    <message>
        <source>Please select a local file</source>
        <translation>请选择本地文件</translation>
    </message>
    <message>
        <source>Please enter URL</source>
        <translation>请输入 URL</translation>
    </message>
    <message>
        <source>Invalid URL format</source>
        <translation>URL 格式不正确</translation>
    </message>
    <message>
        <source>Please enter M3U text content</source>
        <translation>请输入 M3U 文本内容</translation>
    </message>
    <message>
        <source>Invalid M3U format</source>
        <translation>M3U 格式不正确</translation>
    </message>
    <message>
        <source>Operation failed: %1</source>
        <translation>操作失败: %1</translation>
    </message>
    <message>
        <source>Unknown source type</source>
        <translation>未知的源类型</translation>
    </message>
</context>
<context>
    <name>SubtitleSettingsPanel</name>
    <message>
        <source>Subtitle Settings</source>
        <translation>字幕设置</translation>
    </message>
    <message>
        <source>Reset Default</source>
        <translation>重置默认</translation>
    </message>
    <message>
        <source>Font Settings</source>
        <translation>字体设置</translation>
    </message>
    <message>
        <source>Font Family</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Import Font</source>
        <translation>导入字体</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字体大小</translation>
    </message>
    <message>
        <source>Font Color</source>
        <translation>字体颜色</translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation>字体样式</translation>
    </message>
    <message>
        <source>Stroke Settings</source>
        <translation>描边设置</translation>
    </message>
    <message>
        <source>Stroke Width</source>
        <translation>描边宽度</translation>
    </message>
    <message>
        <source>Stroke Color</source>
        <translation>描边颜色</translation>
    </message>
    <message>
        <source>Layout Settings</source>
        <translation>布局设置</translation>
    </message>
    <message>
        <source>Bottom Distance</source>
        <translation>距离底部</translation>
    </message>
    <message>
        <source>Line Height</source>
        <translation>行间距</translation>
    </message>
    <message>
        <source>Letter Spacing</source>
        <translation>字符间距</translation>
    </message>
    <message>
        <source>Font imported successfully</source>
        <translation>字体导入成功</translation>
    </message>
</context>
<context>
    <name>SubtitleStyleProvider</name>
    <message>
        <source>Font family </source>
        <translation>字体 </translation>
    </message>
    <message>
        <source> already exists. Please delete the existing font first or rename the font file.</source>
        <translation> 已存在。请先删除现有字体或重命名字体文件。</translation>
    </message>
    <message>
        <source>Font file does not exist</source>
        <translation>字体文件不存在</translation>
    </message>
    <message>
        <source>Unsupported font format. Only TTF, OTF, TTC are supported.</source>
        <translation>不支持的字体格式。仅支持 TTF、OTF、TTC 格式。</translation>
    </message>
</context>
<context>
    <name>TopAppBar</name>
    <message>
        <source>Create Source</source>
        <translation>创建源</translation>
    </message>
    <message>
        <source>Local M3U File</source>
        <translation>本地 M3U 文件</translation>
    </message>
    <message>
        <source>Online M3U Link</source>
        <translation>M3U 在线链接</translation>
    </message>
    <message>
        <source>M3U Text Content</source>
        <translation>M3U 文本内容</translation>
    </message>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>主题</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>TrackSelect</name>
    <message>
        <source>🎥 Video Track</source>
        <translation>🎥 视频轨道</translation>
    </message>
    <message>
        <source>🔊 Audio Track</source>
        <translation>🔊 音频轨道</translation>
    </message>
    <message>
        <source>💬 Subtitle Track</source>
        <translation>💬 字幕轨道</translation>
    </message>
</context>
<context>
    <name>UiSpinner</name>
    <message>
        <source>Loading</source>
        <translation>加载中</translation>
    </message>
</context>
<context>
    <name>UiToastHost</name>
    <message>
        <source>Dismiss</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>VideoSeekbar</name>
    <message>
        <source>Skip backward 10s</source>
        <translation>后退10秒</translation>
    </message>
    <message>
        <source>Skip forward 10s</source>
        <translation>前进10秒</translation>
    </message>
    <message>
        <source>Jump to live</source>
        <translation>回到直播</translation>
    </message>
    <message>
        <source>DVR</source>
        <translation>回看</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
</context>
<context>
    <name>UiBusyDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>AppRoot</name>
    <message>
        <source>EPG Matching</source>
        <translation>EPG匹配</translation>
    </message>
</context>
<context>
    <name>FavouriteButton</name>
    <message>
        <source>Remove from Favourites</source>
        <translation>从收藏中移除</translation>
    </message>
    <message>
        <source>Add to Favourites</source>
        <translation>添加到收藏</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>PlayerTopBar</name>
    <message>
        <source>Subtitle Translation</source>
        <translation>字幕翻译</translation>
    </message>
</context>
<context>
    <name>SubtitleTranslationDialog</name>
    <message>
        <source>Subtitle Translation</source>
        <translation>字幕翻译</translation>
    </message>
    <message>
        <source>Enable Translation</source>
        <translation>启用翻译</translation>
    </message>
    <message>
        <source>Translate subtitles in real-time</source>
        <translation>实时翻译字幕</translation>
    </message>
    <message>
        <source>Source Language</source>
        <translation>源语言</translation>
    </message>
    <message>
        <source>Auto-detect is recommended</source>
        <translation>推荐使用自动检测</translation>
    </message>
    <message>
        <source>Target Language</source>
        <translation>目标语言</translation>
    </message>
    <message>
        <source>Translation Engine</source>
        <translation>翻译引擎</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>显示模式</translation>
    </message>
    <message>
        <source>Bilingual (Recommended)</source>
        <translation>双语模式（推荐）</translation>
    </message>
    <message>
        <source>Show both original and translated text</source>
        <translation>同时显示原文和译文</translation>
    </message>
    <message>
        <source>Replace Original</source>
        <translation>替换原文</translation>
    </message>
    <message>
        <source>Only show translated text</source>
        <translation>只显示译文</translation>
    </message>
    <message>
        <source>Auto Detect</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
