# Texts of the results screen.

retry = リトライ
proceed = 次へ
detail = 詳細
new-best = 自己ベスト更新
max-combo = 最大コンボ
rks-delta = RKS 変動
accuracy = 精度
error = 誤差
uploading = 記録をアップロード中…
uploaded = スコアをアップロードしました。
upload-failed = アップロードに失敗しました。
upload-cancel = アップロードを中止
upload-retry = 再アップロード
still-uploading = ランキングに記録をアップロード中…
