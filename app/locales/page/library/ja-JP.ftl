# Texts of the chart library.

multi-export-title = エクスポート先を選択
exported = エクスポートしました

label = ライブラリ
local = ローカル
popular = 人気
multi-select-all = すべて選択
multi-select-invert = 選択を反転
multi-select-status = { $count } 件選択中
order-by = 並び順: { $order }
order-desc = 降順
order-asc = 昇順
multi-export = エクスポート
multi-create-fav = お気に入りを作成
multi-manage-fav = お気に入りを管理
multi-delete = 削除
multi-exporting = エクスポート中 ({ $current } / { $total })
page = ページ: { $current } / { $total }
prev-page = 前へ
next-page = 次へ
offline-mode = オフラインモードのため、オンライン機能はすべて無効です（設定）。
must-login = オンライン譜面を見るにはログインしてください。
failed-to-load-online = オンライン譜面を読み込めませんでした。
multi-deleted = 削除しました
multi-delete-confirm = { $count } 件の譜面を削除しますか？この操作は元に戻せません。
order-updated = 並び順を更新しました
order-update-failed-sort = 並び順は既定の並べ替えでのみ変更できます。
fav-created = お気に入りを作成しました
multi-added-to-fav = お気に入りに追加しました
multi-removed-from-fav = お気に入りから削除しました
fav-synced = お気に入りを同期しました
fav-sync-failed = お気に入りを同期できませんでした。
multi-export-no-file = エクスポートの前にすべての譜面をダウンロードしてください。不足: { $charts }
name-empty = 名前を入力してください
sync-to-cloud = クラウドに同期
sync-outdated = 前回の同期以降、他の端末でクラウドのデータが更新されています。同期しますか？（クラウドのデータを上書き）
